// Chat and mail as a player uses them: the real shell offscreen against the
// devserver, touches and typing pushed into the window. From the town the chat
// window sends a world line (57); the town's wandering player answers with a
// line and a voice message (372), which is fetched (373) and plays for its
// three seconds. A tap on that player's line opens the name popup, whose
// private chat sends a line that comes back as the server's copy and is
// answered. The server's broadcast (151) and module notice (152) show in their
// banners and the ticker shows the chat. The HUD's mail button opens the
// mailbox (137) with the tips and mails, the gift mail's text is fetched
// (138 -> 135) with its attachments, and the award (136) pays them into the
// bag and the wallet and takes the mail off the list. Each step is saved under
// build/screenshots/ChatMailEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/InputView.h"
#include "cocos2d/CCMenuItem.h"
#include "platform/ShellRunSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CRollLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/FeatureCells.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/social/CMailBoxLayer.h"
#include "ui/screens/social/ChatLayer.h"
#include "ui/screens/social/ChatPrivateLayer.h"
#include "ui/screens/social/MainScreenChatLayer.h"
#include "ui/screens/social/MsgUnitCtl.h"
#include "ui/screens/social/SystemModuleMsgLayer.h"
#include "ui/screens/social/SystemMsgLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace chatmailendtoend_test {

using Tessarine::ChatLayer;
using Tessarine::ChatPrivateLayer;
using Tessarine::CMailBoxLayer;
using Tessarine::CMainGameLayer;
using Tessarine::MsgUnitCtl;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample world: the shopkeeper the hero enters beside, the wandering
// player who talks (town.xml), the pill the first mail carries (tips.xml).
constexpr unsigned kShopkeeperUnit = 101;
const char* const kPartner = "逍遥客";
constexpr unsigned kPill = 2;
constexpr long long kGiftMail = 2001;

class ChatMailEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("chat_mail_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("ChatMailEndToEnd", step); }

    // A field focused by a click, then typed into and sent with Return.
    void TypeInto(cocos2d::CCNode* field, const char* text) {
        ASSERT_TRUE(Click(field));
        ASSERT_TRUE(RunUntil([] { return Tessarine::InputView::current() != nullptr; }, 60));
        ASSERT_NO_FATAL_FAILURE(Type(0, text));
    }

    // The first line of the chat window that names the sender.
    MsgUnitCtl* LineOf(ChatLayer* chat, const char* sender) {
        std::vector<MsgUnitCtl*> lines;
        FindAll(chat->getList(), lines);
        for (MsgUnitCtl* line : lines)
            if (line->getName() == sender) return line;
        return nullptr;
    }

    size_t Units(Tessarine::CommonPageScroll* list) { return list ? list->getUnitCounts() : 0; }

    // How many of an item the bag holds.
    long BagCount(unsigned item) const {
        const stl::shared_ptr<Tessarine::QMWallet> bag = hero->GetWallet(Tessarine::Wallet_1);
        long count = 0;
        for (unsigned long slot = 0; bag && slot < bag->get_SlotCount(); ++slot) {
            const stl::shared_ptr<Tessarine::QMGoods> goods = (*bag)[slot];
            if (goods && goods->item && goods->item->ID == item) count += goods->stack;
        }
        return count;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(ChatMailEndToEnd, ChatVoicePrivateChatBannersAndMail) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    CMainGameLayer* hud = Hud();
    ASSERT_NE(nullptr, hud);
    ChatLayer* chat = hud->getChatLayer();
    ASSERT_NE(nullptr, chat);

    // ---- world chat: a line, the answer and a voice message ----
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagChatButton)));
    ASSERT_TRUE(RunUntil([&] { return Topmost<ChatLayer>() == chat && Shown(chat); }, 120));
    RunFrames(20);
    ASSERT_NO_FATAL_FAILURE(TypeInto(NodeUtil::getDeepChildByTag(chat, ChatLayer::kInputTag), "大家好"));
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(chat, ChatLayer::kSendTag)));
    ASSERT_TRUE(RunUntil([&] { return Got(57) >= 1 && Got(372) >= 1; })) << Transcript();
    EXPECT_EQ(1u, Sent(57));
    // The own line echoed, the partner's line and its voice line: the
    // transcript notes a frame when it is sent, the list shows it once read.
    std::vector<Tessarine::VoiceChatInfoCtl*> voices;
    ASSERT_TRUE(RunUntil([&] {
        voices.clear();
        FindAll(chat->getList(), voices);
        return LineOf(chat, kPartner) != nullptr && !voices.empty();
    }, 300)) << Transcript();
    RunFrames(20);
    ASSERT_NE(nullptr, LineOf(chat, kPartner));
    voices.clear();
    FindAll(chat->getList(), voices);
    ASSERT_EQ(1u, voices.size());
    Shot("world_chat");

    // The voice is fetched, then plays for its three seconds.
    ASSERT_TRUE(ClickOn(voices[0]));
    ASSERT_TRUE(RunUntil([&] { return Got(373) == 1 && !chat->PlayVoiceEnable(); })) << Transcript();
    EXPECT_EQ(1u, Sent(373));
    EXPECT_TRUE(chat->isPlayTimerRunning());
    Shot("voice_playing");
    ASSERT_TRUE(RunUntil([&] { return chat->PlayVoiceEnable(); }, 600));
    EXPECT_FALSE(chat->isPlayTimerRunning());

    // ---- private chat from the partner's line ----
    MsgUnitCtl* line = LineOf(chat, kPartner);
    ASSERT_NE(nullptr, line);
    ASSERT_TRUE(ClickOn(line));
    ASSERT_TRUE(RunUntil([&] { return chat->getNamePopup()->getParent() == line; }, 120));
    RunFrames(30);
    Shot("name_popup");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(chat->getNamePopup(), Tessarine::ChatBtnsLayer::kChatTag)));
    ChatPrivateLayer* talk = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (talk = Topmost<ChatPrivateLayer>()) != nullptr; }, 120));
    EXPECT_STREQ(kPartner, talk->getTargetName().c_str());
    RunFrames(20);
    ASSERT_NO_FATAL_FAILURE(TypeInto(NodeUtil::getDeepChildByTag(talk, ChatPrivateLayer::kInputTag), "你好"));
    ASSERT_TRUE(Click(FindItem(talk, menu_selector(ChatPrivateLayer::btnSentCallback))));
    // The server's copy, then the partner's answer, each shown from the history.
    ASSERT_TRUE(RunUntil([&] { return Got(57) >= 3 && Units(talk->getMessageList()) >= 2; })) << Transcript();
    EXPECT_EQ(2u, Sent(57));
    RunFrames(20);
    Shot("private_chat");
    ASSERT_TRUE(Click(FindItem(talk, menu_selector(ChatPrivateLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return Topmost<ChatLayer>() == chat; }, 120));
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(chat, ChatLayer::kCloseTag)));
    ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty(); }, 120));

    // ---- banners and ticker ----
    // Long enough that its scroll outlasts the module notice it waits under.
    server->BroadcastNotice("今晚八点世界首领降临城外，诸位侠士速来集合，击败首领者可得丰厚奖励！");
    server->ModuleNotice("逍遥客 强化装备成功");
    Tessarine::SystemModuleMsgLayer* module =
        dynamic_cast<Tessarine::SystemModuleMsgLayer*>(hud->getSystemModuleMsgLayer());
    ASSERT_NE(nullptr, module);
    ASSERT_TRUE(RunUntil([&] {
        return Got(151) == 1 && Got(152) == 1 && Shown(module->getNoticeLabel());
    })) << Transcript();
    RunFrames(30);
    Tessarine::MainScreenChatLayer* ticker = dynamic_cast<Tessarine::MainScreenChatLayer*>(hud->getChatTicker());
    ASSERT_NE(nullptr, ticker);
    std::vector<Tessarine::CTTFLabel*> rows;
    FindAll(ticker->getRowGrid(), rows);
    size_t shownRows = 0;
    for (Tessarine::CTTFLabel* row : rows) shownRows += row->isVisible() ? 1 : 0;
    EXPECT_GE(shownRows, 3u);
    // The broadcast banner waits hidden while the module notice shows.
    EXPECT_FALSE(hud->getSystemMsgLayer()->isVisible());
    Shot("banners");
    // Once the notice has faded the broadcast scrolls across.
    Tessarine::SystemMsgLayer* banner = dynamic_cast<Tessarine::SystemMsgLayer*>(hud->getSystemMsgLayer());
    ASSERT_NE(nullptr, banner);
    ASSERT_TRUE(RunUntil([&] { return banner->isVisible() && Shown(banner->getMarquee()); }, 900));
    RunFrames(60);
    Shot("broadcast");

    // ---- mail ----
    const int gold = hero->GetCurrency(Tessarine::MoneyClassify_Gold);
    const int copper = hero->GetCurrency(Tessarine::MoneyClassify_Copper);
    const long pills = BagCount(kPill);
    const size_t mailLists = Got(137);
    ASSERT_TRUE(Click(FindItem(hud, menu_selector(CMainGameLayer::btnMailBoxCallback))));
    CMailBoxLayer* box = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (box = Topmost<CMailBoxLayer>()) != nullptr; }, 120));
    // The two tips and the two mails; the mail's text comes when it is chosen.
    ASSERT_TRUE(RunUntil([&] { return Got(137) > mailLists && box->getMailGrid()->getUnitCount() == 4; }))
        << Transcript();
    RunFrames(30);
    Tessarine::MailUnitCtl* gift = nullptr;
    for (cocos2d::CCNode* cell : box->getMailGrid()->getUnits())
        if (Tessarine::MailUnitCtl* mail = dynamic_cast<Tessarine::MailUnitCtl*>(cell))
            if (mail->getMailId() == kGiftMail) gift = mail;
    ASSERT_TRUE(ClickOn(gift));
    ASSERT_TRUE(RunUntil([&] {
        return box->getSelectedMailId() == kGiftMail &&
               Shown(NodeUtil::getDeepChildByTag(box, CMailBoxLayer::kWithAttachmentsTag));
    })) << Transcript();
    EXPECT_EQ(1u, Sent(138));
    RunFrames(30);
    Shot("mail");
    ASSERT_TRUE(Click(FindItem(box, menu_selector(CMailBoxLayer::tabAwardCallback))));
    ASSERT_TRUE(RunUntil([&] { return Got(136) == 1 && box->getMailGrid()->getUnitCount() == 3; })) << Transcript();
    EXPECT_NE(kGiftMail, box->getSelectedMailId());
    ASSERT_TRUE(RunUntil([&] {
        return hero->GetCurrency(Tessarine::MoneyClassify_Gold) == gold + 50 &&
               hero->GetCurrency(Tessarine::MoneyClassify_Copper) == copper + 1000 && BagCount(kPill) == pills + 2;
    })) << Transcript();
    RunFrames(30);
    Shot("mail_taken");
}

}  // namespace chatmailendtoend_test
