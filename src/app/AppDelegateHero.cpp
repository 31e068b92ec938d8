// The application object's services that work on the lead hero: making it
// from the hero packet, walking it on the main scene's map, and its settings
// in the configuration. The hero itself answers through LeadHeroServices.

#include <strings.h>

#include <climits>
#include <cstdint>

#include "app/AppDelegate.h"
#include "app/LeadHeroServices.h"
#include "base/KdxHelper.h"
#include "base/RandomSource.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"

namespace Tessarine {

namespace appdelegatehero_detail {

const char* const c_HeroSettingsElement = "Hero";
const char* const c_HeroSettingsName = "N";

// The walk ends somewhere on a 100-unit line centred 50 units above the point
// asked for, so that callers sent to one place do not stand on each other.
const int c_NavigateSpread = 100;
const int c_NavigateOffset = 50;

bool IsChildOf(const kdx_singlebyte::XmlNode& parent, const kdx_singlebyte::XmlNode* node) {
    for (const REF<kdx_singlebyte::XmlNode>& child : parent.m_Nodes)
        if (child.get() == node) return true;
    return false;
}

bool NamesHero(const kdx_singlebyte::XmlNode& node, const kdx_singlebyte::XString& heroName) {
    return ::strcasecmp(node.FindAttribValue(c_HeroSettingsName).c_str(), heroName.c_str()) == 0;
}

// The hero's settings element: the remembered one while it is still part of
// the configuration (a reloaded configuration takes its nodes with it) and
// still names this hero (another hero signed in during the run has its own),
// else the first "Hero" element named after the hero (letter case aside), else
// a new one when create is set. Null when none is found and none may be made.
kdx_singlebyte::XmlNode* HeroSettingsNode(kdx_singlebyte::XmlParse& config, kdx_singlebyte::XmlNode*& remembered,
                                          const kdx_singlebyte::XString& heroName, bool create) {
    if (remembered && IsChildOf(config, remembered) && NamesHero(*remembered, heroName)) return remembered;
    remembered = nullptr;
    long pos = 0;
    while (kdx_singlebyte::XmlNode* node = config.FindNextNode(pos, c_HeroSettingsElement)) {
        if (NamesHero(*node, heroName)) {
            remembered = node;
            return node;
        }
    }
    if (!create) return nullptr;
    kdx_singlebyte::XmlNode* node = config.AddNode(kdx_singlebyte::XString(c_HeroSettingsElement));
    node->AddAttrib(kdx_singlebyte::XString(c_HeroSettingsName)) = heroName;
    remembered = node;
    return node;
}

// The point near (x, y) the hero walks to; computed wide, so a point at the
// edge of the int range cannot overflow.
void NavigateTarget(int x, int y, int r, int& outX, int& outY) {
    outX = _kdxClampToInt32(static_cast<long long>(x) - c_NavigateOffset + r);
    outY = _kdxClampToInt32(static_cast<long long>(y) - c_NavigateOffset);
}

}  // namespace appdelegatehero_detail

bool AppDelegate::CreateLeadRole(NetPacket_LoadHero& packet) {
    m_strPaymentText = packet.paymentText;
    m_strPaymentText2 = packet.secondText;
    m_nServerNumber = static_cast<int32_t>(packet.serverNumber);

    LeadHeroServices& services = GetLeadHeroServices();
    const stl::shared_ptr<QMHeroUnit> hero = services.makeHero();
    setLeadHero(hero);
    return hero && services.loadHero(*hero, packet);
}

bool AppDelegate::NavigateTo(const char* sceneName, int x, int y, cocos2d::CCAction* onArrival) {
    using namespace appdelegatehero_detail;
    if (!m_pMainScene) return false;
    // The main scene's map is the one of the latest map entry.
    LeadHeroServices& services = GetLeadHeroServices();
    if (!sceneName || services.enteredSceneName() != sceneName) return false;
    if (m_pLeadHero) {
        const int r = KDX::RandomSource::Next() % c_NavigateSpread;
        int targetX = 0;
        int targetY = 0;
        NavigateTarget(x, y, r, targetX, targetY);
        const cocos2d::CCPoint target(static_cast<float>(targetX), static_cast<float>(targetY));
        services.walkTo(*m_pLeadHero, target, onArrival);
    }
    return true;
}

void AppDelegate::setDataToHeroConfig(const char* key, const char* value) {
    if (!m_pLeadHero || !key) return;
    kdx_singlebyte::XmlNode* node =
        appdelegatehero_detail::HeroSettingsNode(m_xmlConfig, m_pHeroSettingsNode,
                                                 GetLeadHeroServices().heroName(*m_pLeadHero), true);
    if (!node) return;
    node->AddAttribEx(key) = value ? value : "";
}

kdx_singlebyte::XString AppDelegate::getDataFromHeroConfig(const char* key) {
    if (!m_pLeadHero || !key) return kdx_singlebyte::XString();
    kdx_singlebyte::XmlNode* node =
        appdelegatehero_detail::HeroSettingsNode(m_xmlConfig, m_pHeroSettingsNode,
                                                 GetLeadHeroServices().heroName(*m_pLeadHero), false);
    if (!node) return kdx_singlebyte::XString();
    return node->FindAttribValueEx(key);
}

}  // namespace Tessarine
