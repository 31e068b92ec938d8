#pragma once
// A screen scene with a map scene behind it, as the map's actions see it
// (the screens' CommonScene is one).

namespace Tessarine {

class SceneWithRole;

class BackSceneHolder {
public:
    virtual ~BackSceneHolder() {}
    // Null while there is no map scene behind.
    virtual SceneWithRole* getBackScene() const = 0;
};

}  // namespace Tessarine
