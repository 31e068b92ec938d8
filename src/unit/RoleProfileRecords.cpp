/*
 * Keeps small text values addressed by root, role and key in one of two stores.
 * QMPrivateChat::IsStorableElementName picks the store: a role that passes goes to the
 * application's XML profile, another goes to a map held in memory. Find and Set make the same
 * test, so a value is looked up where it was put. Nothing here writes the profile out.
 */
#include "unit/RoleProfileRecords.h"

#include <map>
#include <string>
#include <tuple>

#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "unit/QMChat.h"

namespace Tessarine {

namespace roleprofilerecords_detail {

using kdx_singlebyte::XString;
using Key = std::tuple<std::string, std::string, std::string>;  // root, role, key

// Built on first use and shared by Find, Set and ForgetSessionRecords until the process ends.
std::map<Key, std::string>& SessionRecords() {
    static std::map<Key, std::string> records;
    return records;
}

Key SessionKey(const char* root, const XString& role, const char* key) {
    // The role is copied by its length, so a zero byte inside a name does not cut the key short.
    return Key(root, std::string(role.c_str(), static_cast<size_t>(role.GetLength())), key);
}

// With create false the profile stays as it is and a missing root or role gives null. With create
// true the missing levels are added, and null then means there is no application.
kdx_singlebyte::XmlNode* RoleNode(const char* rootName, const XString& role, bool create) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return nullptr;
    kdx_singlebyte::XmlParse& profile = app->getProfile();
    kdx_singlebyte::XmlNode* root = profile.FindFirstNode(rootName);
    if (!root) {
        if (!create) return nullptr;
        root = profile.AddNode(rootName);
    }
    kdx_singlebyte::XmlNode* node = root->FindFirstNode(role.c_str());
    if (!node && create) node = root->AddNode(role);
    return node;
}

}  // namespace roleprofilerecords_detail

namespace rpr = roleprofilerecords_detail;

kdx_singlebyte::XString RoleProfileRecords::Find(const char* root, const kdx_singlebyte::XString& role,
                                                 const char* key) {
    if (!root || !key) return kdx_singlebyte::XString();
    if (!QMPrivateChat::IsStorableElementName(role)) {
        const auto& records = rpr::SessionRecords();
        auto it = records.find(rpr::SessionKey(root, role, key));
        return it != records.end() ? kdx_singlebyte::XString(it->second.c_str()) : kdx_singlebyte::XString();
    }
    kdx_singlebyte::XmlNode* node = rpr::RoleNode(root, role, false);
    return node ? node->FindAttribValue(key) : kdx_singlebyte::XString();
}

bool RoleProfileRecords::Set(const char* root, const kdx_singlebyte::XString& role, const char* key,
                             const char* value) {
    if (!root || !key || !value) return false;
    if (!QMPrivateChat::IsStorableElementName(role)) {
        // A second Set with the same three parts replaces the earlier value.
        rpr::SessionRecords()[rpr::SessionKey(root, role, key)] = value;
        return false;
    }
    kdx_singlebyte::XmlNode* node = rpr::RoleNode(root, role, true);
    if (!node) return false;
    node->AddAttrib(kdx_singlebyte::XString(key)) = value;
    return true;
}

void RoleProfileRecords::ForgetSessionRecords(const char* root) {
    auto& records = rpr::SessionRecords();
    // A null root matches nothing to keep, so the whole map is emptied. erase returns the
    // following entry, which is why the loop header does not advance.
    for (auto it = records.begin(); it != records.end();)
        it = root && std::get<0>(it->first) == root ? records.erase(it) : std::next(it);
}

}  // namespace Tessarine
