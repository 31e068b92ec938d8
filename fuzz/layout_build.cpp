// Builds arbitrary layouts: the input is parsed as a layout and its children
// built below a plain container, then the same bytes are read back as a layout
// file and built as a screen through the layer loader (or the template its
// root names). A small template table, with a template that names itself, is
// set up once in a temporary bundle; there is no application object, so the
// layout anchors are null. Everything made is taken down every run.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/XmlParse.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCTextureCache.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/layout/UIXMLMgr.h"

namespace layout_build_fuzz {

// Large enough for deep and wide layouts, small enough to keep runs fast.
const size_t kMaxInput = 4096;

const char kTemplates[] =
    "<common>"
    "<child name=\"cap\" ctype=\"label\" str=\"Cap\" csize=\"0,40,1,0\" position=\"8,8,0,0,0,0\"/>"
    "<child name=\"panel\" ctype=\"node\" t=\"70997\" csize=\"300,200,0,0\" position=\"5,5,0,0,0,0\">"
    "<child common_type=\"cap\" t=\"1\"/><child ctype=\"node\" t=\"2\" csize=\"-20,-60,1,1\"/></child>"
    "<child name=\"mask\" ctype=\"layer\" t=\"70996\" csize=\"0,0,1,1\" color3=\"0,0,0\" opa=\"100\"/>"
    "<child name=\"screen\" ctype=\"layer\" csize=\"0,0,1,1\" popup=\"1\"><child common_type=\"mask\"/></child>"
    "<child name=\"self\" ctype=\"node\"><child common_type=\"self\"/></child>"
    "<child name=\"untyped\" t=\"3\"/>"
    "<child name=\"alien\" ctype=\"no_such_type\"/>"
    "</common>";

std::string g_folder;

void quietLog(const char*) {}

bool writeFile(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

void removeFolder() {
    if (g_folder.empty()) return;
    ::unlink((g_folder + "/ui/config/ui_config_common.xml").c_str());
    ::unlink((g_folder + "/ui/config/fuzz_layout.xml").c_str());
    ::rmdir((g_folder + "/ui/config").c_str());
    ::rmdir((g_folder + "/ui").c_str());
    ::rmdir(g_folder.c_str());
}

bool setUp() {
    cocos2d::CCSetLogHandler(quietLog);
    char pattern[] = "/tmp/fuzz_layout_build_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return false;
    g_folder = made;
    std::atexit(removeFolder);
    if (::mkdir((g_folder + "/ui").c_str(), 0700) != 0 || ::mkdir((g_folder + "/ui/config").c_str(), 0700) != 0)
        return false;
    if (!writeFile(g_folder + "/ui/config/ui_config_common.xml", kTemplates, sizeof(kTemplates) - 1)) return false;
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(g_folder);
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(g_folder + "/data");
    Tessarine::UIXMLMgr::sharedUIXMLMgr();
    return true;
}

}  // namespace layout_build_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace layout_build_fuzz;
    static const bool ready = setUp();
    if (!ready) std::abort();
    if (size > kMaxInput) return 0;

    Tessarine::UIXMLMgr* mgr = Tessarine::UIXMLMgr::sharedUIXMLMgr();
    Tessarine::CommonNode* parent = Tessarine::CommonNode::create();
    parent->retain();
    parent->setContentSize(cocos2d::CCSize(1280, 720));

    kdx_singlebyte::XmlParse doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), static_cast<unsigned long>(size))) {
        mgr->createChildFromXml(parent, &doc);
        if (writeFile(g_folder + "/ui/config/fuzz_layout.xml", data, size))
            mgr->createLayerWithXmlByPath<Tessarine::CommonLayer>("ui/config/fuzz_layout.xml", parent);
    }

    // Stops actions and schedules below the container before it goes.
    parent->cleanup();
    parent->removeAllChildrenWithCleanup(true);
    parent->release();
    // Background requests hold their owners until answered: drop them.
    cocos2d::CCTextureCache::purgeSharedTextureCache();
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
