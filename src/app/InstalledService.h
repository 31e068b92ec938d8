#pragma once
// The one mechanism behind the application's seams: the service a higher
// library installed (not owned), or else the seam's plain default, which
// logs or answers nothing. Set and read on the main thread only.

namespace Tessarine {

template <class Service>
class InstalledService {
public:
    // Null puts the plain default back; returns what was installed before
    // (null for the default).
    static Service* Install(Service* service) {
        Service* before = slot();
        slot() = service;
        return before;
    }

    static Service& Get() {
        static Service plain;
        Service* installed = slot();
        return installed ? *installed : plain;
    }

private:
    static Service*& slot() {
        static Service* installed = nullptr;
        return installed;
    }
};

}  // namespace Tessarine
