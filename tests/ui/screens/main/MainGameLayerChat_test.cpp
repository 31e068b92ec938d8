// The main game layer's chat and mail wiring on the sample bundle's HUD: the
// kept chat window, ticker and banners its build makes (a chat window that
// cannot be built fails the HUD), the chat button's private channel, the new
// message shake while the player reads the sender already, the private chat
// and mailbox dialogs with their notice redraws, and a fetched voice played
// on the kept chat window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cocos2d/CCMenuItem.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "ui/screens/social/CMailBoxLayer.h"
#include "ui/screens/social/ChatLayer.h"
#include "ui/screens/social/ChatPrivateLayer.h"
#include "ui/screens/social/MainScreenChatLayer.h"
#include "ui/screens/social/SystemModuleMsgLayer.h"
#include "ui/screens/social/SystemMsgLayer.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"

namespace mainlayerchat_test {

using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLogged;
using Tessarine::CMainGameLayer;
using Tessarine::ChatLayer;
using Tessarine::ChatPrivateLayer;
using Tessarine::CMailBoxLayer;
using Tessarine::NodeUtil::getDeepChildByTag;

// Feeds private lines and mails to the hero of a built main layer and checks what arrives at the
// window stack, the chat button and the mailbox grid. The fixture readies the hero's chats and an
// empty notice list first, then each test builds the layer. The two feeding helpers go through the
// hero and never call the layer, so the checks also cover the layer's listening to that data.
// Where a test opens a second window, it first empties the stack with closeAllUI and runs one
// zero-length frame.
class MainGameLayerChat : public MainLayerFixture {
protected:
    void SetUp() override {
        // The hero is dereferenced right below, so the base setup has to run first.
        MainLayerFixture::SetUp();
        // Slots in the hero's chat list may be empty, hence the null check. The chats are tied to
        // the hero before a test builds the layer or sends a line.
        for (const stl::shared_ptr<Tessarine::QMBaseChat>& chat : hero->chats)
            if (chat) chat->Initialize(hero);
        hero->notices = stl::shared_ptr<Tessarine::QMTipinfo>::make();
    }

    CMainGameLayer* build() { return buildLayer(CMainGameLayer::kLayoutPath); }

    // The line enters through the hero's own receiver, as a message for the hero would. Tests vary
    // the sender, because the sender decides whether an open dialog already shows the line.
    void privateLine(const char* sender, const char* target) {
        hero->Chat_receivedNewMsg(Tessarine::ChatType_Private, "你好", sender, target, 0);
    }

    // The entry is filled in before AddTipinfo, because the add alone redraws a shown mailbox: the
    // mailbox test counts its second mail without asking for a redraw.
    void mail(long long id, const char* title) {
        stl::shared_ptr<Tessarine::QMTipinfoEntry> entry = stl::shared_ptr<Tessarine::QMTipinfoEntry>::make();
        entry->id = id;
        entry->kind = "SystemGift";
        entry->title = title;
        entry->text = "正文";
        hero->notices->AddTipinfo(entry);
    }

    // A mailbox without a grid counts as zero cells, so a check for 0 holds both before the grid
    // exists and while it is empty.
    size_t mailCells(CMailBoxLayer* box) {
        return box->getMailGrid() ? box->getMailGrid()->getUnitCount() : 0;
    }
};

TEST_F(MainGameLayerChat, TheHudBuildsItsChatLayersAndKeepsTheWindowHidden) {
    ASSERT_NE(nullptr, build());
    ChatLayer* chat = layer->getChatLayer();
    ASSERT_NE(nullptr, chat);
    EXPECT_EQ(layer, chat->getParent());
    EXPECT_FALSE(chat->isVisible());
    // dynamic_cast gives null for a null pointer as well as for another type, so one check covers
    // that the part exists and that it has the right class.
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::MainScreenChatLayer*>(layer->getChatTicker()));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::SystemMsgLayer*>(layer->getSystemMsgLayer()));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::SystemModuleMsgLayer*>(layer->getSystemModuleMsgLayer()));
    for (cocos2d::CCNode* part : {layer->getChatTicker(), layer->getSystemMsgLayer(), layer->getSystemModuleMsgLayer()})
        EXPECT_EQ(layer, part->getParent());
}

TEST_F(MainGameLayerChat, AChatWindowThatCannotBeBuiltFailsTheHud) {
    // The broken file takes the place of the bundle's chat layout, so it must be on disk before
    // build(). The unnamed ofstream closes, and so flushes, at the end of its own statement.
    const std::string broken = writable + "/download/ui/config/ui_config_chat.xml";
    std::filesystem::create_directories(std::filesystem::path(broken).parent_path());
    std::ofstream(broken) << "<not a layout";
    EXPECT_EQ(nullptr, build());
    EXPECT_TRUE(mainLogged("CMainGameLayer::initAfterCreate faild : cannot find node by tag[13700]"));
}

TEST_F(MainGameLayerChat, TheShakingChatButtonOpensThePrivateChannel) {
    ASSERT_NE(nullptr, build());
    ChatLayer* chat = layer->getChatLayer();
    ASSERT_NE(nullptr, chat);
    cocos2d::CCNode* button = getDeepChildByTag(layer, CMainGameLayer::kTagChatButton);
    ASSERT_NE(nullptr, button);

    // Not shaking: the window opens on the channel it had.
    layer->btnCallback(button);
    // An ASSERT, because element 0 is read right after it.
    ASSERT_EQ(1u, layer->getUIStack().size());
    EXPECT_EQ(chat, layer->getUIStack()[0].node);
    EXPECT_TRUE(layer->getUIStack()[0].fullscreen);
    EXPECT_EQ(Tessarine::ChatType_World, chat->getChannel());
    layer->closeAllUI();
    frame(0.0f);

    // The window was last on the world channel, so the private channel after the next press can
    // only come from the shake.
    privateLine("Ann", "Hero");
    ASSERT_TRUE(layer->isChatBlinking());
    layer->btnCallback(button);
    EXPECT_EQ(Tessarine::ChatType_Private, chat->getChannel());
    EXPECT_FALSE(layer->isChatBlinking());
    // A shake stopped in mid-swing would leave the button tilted, so the angle has to be back at
    // exactly 0.
    EXPECT_EQ(0.0f, button->getRotation());
}

TEST_F(MainGameLayerChat, APrivateLineShakesTheButtonUnlessThePlayerReadsIt) {
    ASSERT_NE(nullptr, build());
    ChatLayer* chat = layer->getChatLayer();
    ASSERT_NE(nullptr, chat);

    // The chat window shows the private channel.
    layer->pushUI(chat, 0, true);
    chat->setChannel(Tessarine::ChatType_Private);
    privateLine("Ann", "Hero");
    EXPECT_FALSE(layer->isChatBlinking());
    // On another channel it counts.
    chat->setChannel(Tessarine::ChatType_World);
    privateLine("Ann", "Hero");
    EXPECT_TRUE(layer->isChatBlinking());
    // Ends the shake from the line above; otherwise isChatBlinking would still be true when the
    // dialog part expects false.
    layer->stopChatAnimate("");
    layer->closeAllUI();
    frame(0.0f);

    // The private chat with that partner (any letter case) is open.
    layer->openPrivateChatDialog("ann");
    ChatPrivateLayer* dialog = layer->getChatPrivateLayer();
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(1u, layer->getUIStack().size());
    EXPECT_EQ(dialog, layer->getUIStack()[0].node);
    EXPECT_EQ(CMainGameLayer::kWideMask, layer->getUIStack()[0].mask);
    EXPECT_FALSE(layer->getUIStack()[0].fullscreen);
    // The name stays as it was passed, "ann". Only the comparison with the sender "Ann" ignores
    // case.
    EXPECT_STREQ("ann", dialog->getTargetName().c_str());
    privateLine("Ann", "Hero");
    EXPECT_FALSE(layer->isChatBlinking());
    // Bob is not the dialog's partner, so his line counts as unread although a private chat is
    // open.
    privateLine("Bob", "Hero");
    EXPECT_TRUE(layer->isChatBlinking());
}

TEST_F(MainGameLayerChat, TheKeptMailboxFollowsTheNoticesWhileShown) {
    ASSERT_NE(nullptr, build());
    mail(7, "第一封");
    CMailBoxLayer* box = layer->getMailBoxLayer();
    ASSERT_NE(nullptr, box);
    // Hidden, it is not redrawn.
    EXPECT_EQ(0u, mailCells(box));

    layer->openMailBoxDialog();
    ASSERT_EQ(1u, layer->getUIStack().size());
    EXPECT_EQ(box, layer->getUIStack()[0].node);
    // The first mail came while the box was hidden and was not drawn, so the test asks for a
    // redraw before it counts.
    box->updateLists();
    EXPECT_EQ(1u, mailCells(box));
    mail(8, "第二封");
    EXPECT_EQ(2u, mailCells(box));
    // Mail 7 goes and 8 stays, so the grid drops from 2 cells to 1 and the selection must be on 8.
    hero->notices->DelTipinfo(7);
    EXPECT_EQ(1u, mailCells(box));
    EXPECT_EQ(8, box->getSelectedMailId());

    // Closing keeps it, as the notice events need it.
    layer->closeAllUI();
    frame(0.0f);
    EXPECT_EQ(box, layer->getMailBoxLayer());
    Tessarine::MainSceneHooks hooks;
    hooks.updateMailBoxLists(layer);
    EXPECT_EQ(1u, mailCells(box));
}

TEST_F(MainGameLayerChat, AFetchedVoicePlaysOnTheKeptWindowWhenItMay) {
    ASSERT_NE(nullptr, build());
    ChatLayer* chat = layer->getChatLayer();
    ASSERT_NE(nullptr, chat);
    Tessarine::MainSceneHooks hooks;
    // With 0.0005 the window is free again at once, while 3.0 keeps it busy. That is why the same
    // voice 5 can be asked for twice.
    hooks.playFetchedVoice(layer, 5, 0.0005f);
    EXPECT_TRUE(chat->PlayVoiceEnable());
    hooks.playFetchedVoice(layer, 5, 3.0f);
    EXPECT_FALSE(chat->PlayVoiceEnable());
    EXPECT_EQ(5u, chat->getPlayingVoiceId());
    // While one plays another is not started.
    hooks.playFetchedVoice(layer, 6, 3.0f);
    EXPECT_EQ(5u, chat->getPlayingVoiceId());
}

}  // namespace mainlayerchat_test
