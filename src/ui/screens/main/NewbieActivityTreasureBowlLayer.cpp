/*
 * Runs the treasure bowl screen: the cost and count of the remaining tries, a ticker of winners,
 * and the coin animation that ends by showing the amount won. initAfterCreate collects the nodes
 * and their home positions, subscribes to the hero's money and starts the ticker. The animation is
 * a chain of callbacks from PlayAnimation to callbackAnimEnd, each starting the next through an
 * action or, if its node is absent, by a direct call. ChangeNumbers stores the winnings
 * beforehand, because the label is written only in the last step. Tries are counted by the hero's
 * newbieCharge against the size of theAtt.newbieReturnCharges.
 */
#include "ui/screens/main/NewbieActivityTreasureBowlLayer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace treasurebowl_detail {

using cocos2d::CCNode;
using cocos2d::CCPoint;

const char* const kCostText = "此次聚宝需要花费 %d 元宝";
const char* const kTriesText = "聚宝剩余: %d次";
const char* const kRecordText = "%s 洪福齐天，在聚宝活动中获得 %d 元宝";

const float kPileScaleStep = 0.15f;
const float kDropDistance = 200.0f;
const float kDropSeconds = 0.3f;
const float kDropStagger = 0.05f;
const float kBowlStepSeconds = 0.2f;
const float kBowlRise = 50.0f;
const float kShakeStepSeconds = 0.05f;
// Relative turns: the running angle goes -20, 0, 20, 0, -10, 0, 10, 0. They must add up to 0, or
// the bowl would be left tilted a little more after every run.
const float kShakeAngles[] = {-20, 20, 20, -20, -10, 10, 10, -10};
const float kOverflowWait = 0.8f;
const float kFlightSeconds = 0.3f;
const float kFlightStagger = 0.1f;
const float kFlightRise = 250.0f;
const float kFlightSide = 50.0f;
// Coins 0 and 1 land in the first area, 2 to 4 in the second.
const int kFirstGroupCount = 2;

stl::shared_ptr<QMHeroUnit> BowlHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

int TryCount() {
    return static_cast<int>(theAtt.newbieReturnCharges.size());
}

// Caps the unsigned counter at INT_MAX; a plain cast could turn a huge value negative, and it
// would then pass the t < n test in RefreshData and index the table below 0.
int CurrentTry(const QMHeroUnit& hero) {
    return hero.newbieCharge > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(hero.newbieCharge);
}

kdx_singlebyte::XString FormatNumber(const char* format, int value) {
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(format), value);
    return text;
}

// The amount field of a winner entry; anything that is not a number is 0.
int ParseAmount(const kdx_singlebyte::XString& text) {
    // strtoll sets errno only on failure, so an old ERANGE would otherwise be taken for this
    // call's.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // "12abc" gives 12 and "abc" gives 0. A number too long for long long also gives 0, while one
    // that merely exceeds int is clamped: 3000000000 becomes 2147483647.
    if (end == text.c_str() || errno == ERANGE) return 0;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Splits text at sep; a trailing separator gives no empty last field.
void Split(const kdx_singlebyte::XString& text, char sep, std::vector<kdx_singlebyte::XString>& out) {
    out.clear();
    const char* begin = text.c_str();
    const char* end = begin + text.GetLength();
    const char* at = begin;
    // "a;b;" gives a and b, "a;;b" gives a, an empty field and b, and an empty text gives no
    // field.
    while (at < end) {
        const char* stop = static_cast<const char*>(std::memchr(at, sep, static_cast<size_t>(end - at)));
        if (!stop) stop = end;
        out.push_back(kdx_singlebyte::XString(at, static_cast<long>(stop - at)));
        // After the last field this lands one past end, which is why the loop tests with < and not
        // with !=.
        at = stop + 1;
    }
}

cocos2d::CCFiniteTimeAction* Call(cocos2d::CCObject* target, cocos2d::SEL_CallFunc selector) {
    return cocos2d::CCCallFunc::create(target, selector);
}

// Accepts null so that the animation steps can hide and show optional nodes without testing each.
void Show(CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
}

// A point with integer coordinates inside the area's box, in the space of
// the coin's parent.
CCPoint LandingPoint(CCNode* area, CCNode* coin) {
    // boundingBox is expressed in the space of the area's parent, so that parent, not the area,
    // does the conversion below.
    const cocos2d::CCRect box = area->boundingBox();
    const int width = static_cast<int>(box.size.width);
    const int height = static_cast<int>(box.size.height);
    // With an origin of 100 and a width of 50, x falls in 100 to 149. The tests for a positive
    // size avoid a remainder by zero.
    CCPoint point(static_cast<float>(static_cast<int>(box.origin.x) + (width > 0 ? std::rand() % width : 0)),
                  static_cast<float>(static_cast<int>(box.origin.y) + (height > 0 ? std::rand() % height : 0)));
    CCNode* areaSpace = area->getParent();
    CCNode* coinSpace = coin->getParent();
    if (areaSpace && coinSpace && areaSpace != coinSpace)
        point = coinSpace->convertToNodeSpace(areaSpace->convertToWorldSpace(point));
    return point;
}

}  // namespace treasurebowl_detail

const char* const NewbieActivityTreasureBowlLayer::kLayoutPath =
    "ui/config/newbie/ui_config_newbie_activity_treasurebowl_layer.xml";
// Before C++17 a static constexpr array that is indexed at run time needs this definition outside
// the class in addition to the declaration.
constexpr int NewbieActivityTreasureBowlLayer::kTagTickerLines[2];
constexpr int NewbieActivityTreasureBowlLayer::kTagPiles[3];
constexpr int NewbieActivityTreasureBowlLayer::kTagDropCoins[3];
constexpr int NewbieActivityTreasureBowlLayer::kTagBowlCoins[3];
constexpr int NewbieActivityTreasureBowlLayer::kTagAreas[2];
constexpr int NewbieActivityTreasureBowlLayer::kTagFlyingCoins[kFlyingCoinCount];

NewbieActivityTreasureBowlLayer::NewbieActivityTreasureBowlLayer()
    : goldValue(nullptr),
      winningsValue(nullptr),
      won(0),
      tickerLines(),
      records(),
      nextRecord(0),
      dropCoins(),
      piles(),
      bowlCoins(),
      flyingCoins(),
      bowl(nullptr),
      shakingBowl(nullptr),
      overflowEffect(nullptr),
      overflowCompanion(nullptr),
      harvest1(nullptr),
      harvest2(nullptr),
      areas(),
      dropCount(0),
      tickerScheduled(false) {}

// The hero can outlive this layer, so its money event must not keep a delegate that points here.
NewbieActivityTreasureBowlLayer::~NewbieActivityTreasureBowlLayer() {
    if (tickerScheduled) unschedule(schedule_selector(NewbieActivityTreasureBowlLayer::update));
    unsubscribeMoney();
}

NewbieActivityTreasureBowlLayer* NewbieActivityTreasureBowlLayer::create() {
    NewbieActivityTreasureBowlLayer* layer = new NewbieActivityTreasureBowlLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Fails only without a hero. A missing node is logged at the end and the layer still opens, so
// every node pointer may be null later on.
bool NewbieActivityTreasureBowlLayer::initAfterCreate() {
    using namespace treasurebowl_detail;
    const stl::shared_ptr<QMHeroUnit> hero = BowlHero();
    if (!hero) {
        cocos2d::CCLog("NewbieActivityTreasureBowlLayer::initAfterCreate() failed: LeadPlayer is null");
        return false;
    }
    won = 0;
    nextRecord = 0;
    dropCount = 0;
    records.clear();

    // Holds the tag of the last part not found, so one log line reports one tag even when several
    // are missing.
    int missing = 0;
    auto find = [this, &missing](int tag) -> CCNode* {
        CCNode* node = NodeUtil::getDeepChildByTag(this, tag);
        if (!node) missing = tag;
        return node;
    };
    // A part of the wrong kind counts as missing.
    auto findAs = [&find, &missing](auto* typed, int tag) {
        // The typed argument is a null pointer passed only for its type, which dynamic_cast takes
        // as its target.
        CCNode* node = find(tag);
        auto* cast = dynamic_cast<decltype(typed)>(node);
        if (node && !cast) missing = tag;
        return cast;
    };
    // These four results are dropped: the calls only check that the parts exist, and the methods
    // that use them look them up again by tag.
    find(kTagCountdown);
    find(kTagStartButton);
    find(kTagCostLabel);
    find(kTagTriesLabel);
    goldValue = findAs(static_cast<IconValueCtl*>(nullptr), kTagGold);
    if (goldValue) goldValue->setValue(hero->GetCurrency(MoneyClassify_Gold));
    winningsValue = findAs(static_cast<IconValueCtl*>(nullptr), kTagWinnings);
    for (int i = 0; i < 2; ++i) tickerLines[i] = findAs(static_cast<CTTFLabel*>(nullptr), kTagTickerLines[i]);
    for (int i = 0; i < 3; ++i) {
        piles[i] = find(kTagPiles[i]);
        dropCoins[i] = findAs(static_cast<CommonSprite*>(nullptr), kTagDropCoins[i]);
        // Home positions are read before anything moves; ResetGoldAnim and the later steps put the
        // nodes back to them.
        if (dropCoins[i]) dropCoinHomes[i] = dropCoins[i]->getPosition();
        bowlCoins[i] = find(kTagBowlCoins[i]);
    }
    bowl = find(kTagBowl);
    if (bowl) bowlHome = bowl->getPosition();
    shakingBowl = find(kTagShakingBowl);
    overflowEffect = findAs(static_cast<CommonSprite*>(nullptr), kTagOverflow);
    overflowCompanion = find(kTagOverflowCompanion);
    harvest1 = findAs(static_cast<CommonSprite*>(nullptr), kTagHarvest1);
    harvest2 = findAs(static_cast<CommonSprite*>(nullptr), kTagHarvest2);
    for (int i = 0; i < 2; ++i) areas[i] = find(kTagAreas[i]);
    for (int i = 0; i < kFlyingCoinCount; ++i) {
        flyingCoins[i] = find(kTagFlyingCoins[i]);
        if (flyingCoins[i]) flyingCoinHomes[i] = flyingCoins[i]->getPosition();
    }

    subscribeMoney(hero);
    RefreshData();
    RefreshTime();
    ResetGoldAnim();
    hero->NewbieActivity_QueryReward();
    schedule(schedule_selector(NewbieActivityTreasureBowlLayer::update), kTickerSeconds);
    // Tells the destructor that there is a timer to remove; a layer that failed earlier has none.
    tickerScheduled = true;
    if (missing)
        cocos2d::CCLog("NewbieActivityTreasureBowlLayer::initAfterCreate faild : cannot find node by tag[%d]", missing);
    return true;
}

cocos2d::SEL_MenuHandler NewbieActivityTreasureBowlLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it knows keeps its handler.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (name && std::strcmp(name, "btnStartTreasure") == 0)
        return menu_selector(NewbieActivityTreasureBowlLayer::btnStartTreasureCallback);
    return nullptr;
}

void NewbieActivityTreasureBowlLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

void NewbieActivityTreasureBowlLayer::btnStartTreasureCallback(cocos2d::CCObject*) {
    using namespace treasurebowl_detail;
    const stl::shared_ptr<QMHeroUnit> hero = BowlHero();
    if (!hero) return;
    const bool sent = hero->NewbieActivity_ReturnCharge(hero->newbieCharge);
    // Disabled once the request is sent, so that a second tap cannot start another try;
    // callbackAnimEnd enables it again. If nothing was sent, the button stays usable.
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, kTagStartButton)))
        button->setEnabled(!sent);
}

void NewbieActivityTreasureBowlLayer::ChangeNumbers(int amount) {
    // Only stores the amount; showing it here would give the result away before the animation has
    // played.
    won = amount;
}

// ---- labels, time and money ----

void NewbieActivityTreasureBowlLayer::RefreshData() {
    using namespace treasurebowl_detail;
    const stl::shared_ptr<QMHeroUnit> hero = BowlHero();
    if (!hero) return;
    const int n = TryCount();
    const int t = CurrentTry(*hero);
    CTTFLabel* cost = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagCostLabel));
    CTTFLabel* tries = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagTriesLabel));
    // With 5 charges and a counter of 2, the cost comes from entry 2 and 3 tries remain. An empty
    // table makes n 0, so this branch is skipped and nothing is indexed.
    if (t < n) {
        const int index = t < n - 1 ? t : n - 1;
        if (cost) cost->setString(FormatNumber(kCostText, theAtt.newbieReturnCharges[index].value1).c_str());
        if (tries) tries->setString(FormatNumber(kTriesText, n - t).c_str());
        return;
    }
    if (cost) cost->setString(FormatNumber(kCostText, 0).c_str());
    if (tries) tries->setString(FormatNumber(kTriesText, 0).c_str());
    // This method only ever disables the button. Enabling is left to callbackAnimEnd, which calls
    // this afterwards so that used-up tries win.
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, kTagStartButton)))
        button->setEnabled(false);
}

void NewbieActivityTreasureBowlLayer::RefreshTime() {
    using namespace treasurebowl_detail;
    const stl::shared_ptr<QMHeroUnit> hero = BowlHero();
    if (!hero) return;
    if (TimeCountCtl* countdown = dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, kTagCountdown)))
        countdown->setSecs(hero->newbieEndTime, 1, 2);
    // At 0 the activity is over, so the button on the main screen that belongs to it is made
    // invalid too.
    if (hero->newbieEndTime != 0) return;
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* mainLayer = app ? app->getMainGameLayer() : nullptr;
    if (!mainLayer) return;
    if (MainFuncBtn* button = dynamic_cast<MainFuncBtn*>(
            NodeUtil::getDeepChildByTag(mainLayer, CMainGameLayer::kTagNewbieBowlButton)))
        button->setValid(false);
}

void NewbieActivityTreasureBowlLayer::OnMoneyChanged(MoneyClassify kind, int value, int delta) {
    if (kind != MoneyClassify_Gold || !goldValue) return;
    goldValue->setValue(value);
    // Blinks for spending only; a gain just changes the number.
    if (delta < 0) goldValue->blink();
}

// Needs a hero that is not null. Dropping the old subscription first keeps a repeated call from
// registering the handler twice.
void NewbieActivityTreasureBowlLayer::subscribeMoney(const stl::shared_ptr<QMHeroUnit>& hero) {
    unsubscribeMoney();
    hero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &NewbieActivityTreasureBowlLayer::OnMoneyChanged);
    // Kept as a weak pointer, so the layer does not hold the hero alive; unsubscribeMoney simply
    // skips a hero that is gone.
    subscribedHero = hero;
}

void NewbieActivityTreasureBowlLayer::unsubscribeMoney() {
    if (stl::shared_ptr<QMHeroUnit> hero = subscribedHero.lock())
        hero->moneyEvent -=
            QMHeroUnit::MoneyEvent::DelegateType(this, &NewbieActivityTreasureBowlLayer::OnMoneyChanged);
    subscribedHero = stl::weak_ptr<QMHeroUnit>();
}

// ---- the winners ticker ----

void NewbieActivityTreasureBowlLayer::appendRecord(const kdx_singlebyte::XString& name, int amount) {
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(treasurebowl_detail::kRecordText), name.c_str(), amount);
    records.push_back(text);
    // Trimming on each append keeps the list within kMaxRecords, and the newest text stays at the
    // end, where InsertNewRecord expects it.
    trimRecords();
}

// Drops the oldest texts and moves nextRecord back by as many: with one dropped, 7 becomes 6. If
// the next text was itself dropped, it becomes 0, the oldest one left.
void NewbieActivityTreasureBowlLayer::trimRecords() {
    if (records.size() <= kMaxRecords) return;
    const size_t drop = records.size() - kMaxRecords;
    records.erase(records.begin(), records.begin() + static_cast<long>(drop));
    // The next text stays the same one while it is kept.
    nextRecord = nextRecord > static_cast<int>(drop) ? nextRecord - static_cast<int>(drop) : 0;
}

std::vector<std::pair<kdx_singlebyte::XString, int>> NewbieActivityTreasureBowlLayer::ParseRecordList(
    const kdx_singlebyte::XString& list) {
    using namespace treasurebowl_detail;
    std::vector<std::pair<kdx_singlebyte::XString, int>> winners;
    std::vector<kdx_singlebyte::XString> entries;
    std::vector<kdx_singlebyte::XString> fields;
    Split(list, ';', entries);
    for (const kdx_singlebyte::XString& entry : entries) {
        Split(entry, ',', fields);
        // The first entry with fewer than two fields ends the parsing: "A,100;;B,200" gives only A
        // with 100. Fields after the second are ignored.
        if (fields.size() < 2) break;
        winners.emplace_back(fields[0], ParseAmount(fields[1]));
    }
    return winners;
}

void NewbieActivityTreasureBowlLayer::RefreshRecord(const kdx_singlebyte::XString& list) {
    for (const std::pair<kdx_singlebyte::XString, int>& winner : ParseRecordList(list))
        appendRecord(winner.first, winner.second);
}

void NewbieActivityTreasureBowlLayer::InsertNewRecord(const kdx_singlebyte::XString& name, unsigned int amount) {
    appendRecord(name, static_cast<int>(amount));
    const stl::shared_ptr<QMHeroUnit> hero = treasurebowl_detail::BowlHero();
    // The player's own win just joins the queue; anyone else's is moved to the front below, to be
    // shown at the next tick.
    if (hero && hero->get_ShowName() == name) return;
    nextRecord = static_cast<int>(records.size()) - 1;
}

void NewbieActivityTreasureBowlLayer::setRecord(int index) {
    if (records.empty()) return;
    if (index < 0 || index >= static_cast<int>(records.size())) index = 0;
    // The upper line takes the lower one's text before that is overwritten, which makes the ticker
    // scroll up by one.
    if (tickerLines[0] && tickerLines[1]) tickerLines[0]->setString(tickerLines[1]->getString());
    if (tickerLines[1]) tickerLines[1]->setString(records[static_cast<size_t>(index)].c_str());
    // Wraps around: with 3 records, showing index 2 makes 0 the next.
    nextRecord = index + 1 < static_cast<int>(records.size()) ? index + 1 : 0;
}

void NewbieActivityTreasureBowlLayer::update(float) {
    setRecord(nextRecord);
}

// ---- the coin animation ----

void NewbieActivityTreasureBowlLayer::ResetGoldAnim() {
    using namespace treasurebowl_detail;
    const stl::shared_ptr<QMHeroUnit> hero = BowlHero();
    const int n = TryCount();
    const int t = hero ? CurrentTry(*hero) : 0;
    // Piles grow with the tries used: 1.0 at 0, 1.3 at 2. Once all are used the scale is 0, so the
    // piles vanish although they are set visible below.
    const float scale = t >= n ? 0.0f : static_cast<float>(t) * kPileScaleStep + 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (dropCoins[i]) {
            // Stopped first, or a running move would carry the coin away from the position set
            // next.
            dropCoins[i]->stopAllActions();
            dropCoins[i]->setPosition(dropCoinHomes[i]);
            dropCoins[i]->setVisible(false);
        }
        if (piles[i]) {
            piles[i]->setScale(scale);
            piles[i]->setVisible(true);
        }
    }
}

void NewbieActivityTreasureBowlLayer::PlayAnimation() {
    using namespace treasurebowl_detail;
    const stl::shared_ptr<QMHeroUnit> hero = BowlHero();
    const int t = hero ? CurrentTry(*hero) : 0;
    dropCount = 0;
    for (int i = 0; i < 3; ++i) {
        Show(piles[i], false);
        Show(bowlCoins[i], true);
        CommonSprite* coin = dropCoins[i];
        if (!coin) {
            // A missing coin counts as dropped, so the animation still ends.
            callbackGoldDrop();
            continue;
        }
        coin->stopAllActions();
        coin->setVisible(true);
        // Uses one try less than the counter, so the coins have the size that ResetGoldAnim gave
        // the piles at the previous count: a counter of 3 gives 1.3.
        coin->setScale(static_cast<float>(t - 1) * kPileScaleStep + 1.0f);
        // The coins start after 0.05, 0.10 and 0.15 seconds and the last lands at 0.45. The move
        // is relative, so it relies on ResetGoldAnim having put the coins back home.
        coin->runAction(cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(static_cast<float>(i + 1) * kDropStagger),
            cocos2d::CCMoveBy::create(kDropSeconds, CCPoint(0, -kDropDistance)), cocos2d::CCHide::create(),
            Call(this, callfunc_selector(NewbieActivityTreasureBowlLayer::callbackGoldDrop)), nullptr));
    }
}

void NewbieActivityTreasureBowlLayer::callbackGoldDrop() {
    using namespace treasurebowl_detail;
    // Each of the three coins reports here, and only the last one moves the chain on.
    if (++dropCount < 3) return;
    dropCount = 0;
    for (CCNode* coin : bowlCoins) Show(coin, false);
    if (!bowl) {
        callbackClearlyBowlMoveUp();
        return;
    }
    bowl->stopAllActions();
    // The bowl is squashed to 0.6 of its height, then rises by 50 while stretching back. The
    // target is computed from bowlHome, so repeated runs do not drift.
    bowl->runAction(cocos2d::CCSequence::create(
        cocos2d::CCScaleTo::create(kBowlStepSeconds, 1.0f, 0.6f),
        cocos2d::CCSpawn::createWithTwoActions(
            cocos2d::CCMoveTo::create(kBowlStepSeconds, CCPoint(bowlHome.x, bowlHome.y + kBowlRise)),
            cocos2d::CCScaleTo::create(kBowlStepSeconds, 1.0f)),
        Call(this, callfunc_selector(NewbieActivityTreasureBowlLayer::callbackClearlyBowlMoveUp)), nullptr));
}

void NewbieActivityTreasureBowlLayer::callbackClearlyBowlMoveUp() {
    using namespace treasurebowl_detail;
    // The plain bowl gives way to the shaking one here, and callbackClearlyBowlMoveDown swaps them
    // back.
    Show(bowl, false);
    if (!shakingBowl) {
        callbackClearlyBowlMoveDown();
        return;
    }
    shakingBowl->stopAllActions();
    shakingBowl->setVisible(true);
    cocos2d::CCArray* steps = cocos2d::CCArray::create();
    for (float angle : kShakeAngles) steps->addObject(cocos2d::CCRotateBy::create(kShakeStepSeconds, angle));
    steps->addObject(Call(this, callfunc_selector(NewbieActivityTreasureBowlLayer::callbackClearlyBowlMoveDown)));
    shakingBowl->runAction(cocos2d::CCSequence::create(steps));
}

void NewbieActivityTreasureBowlLayer::callbackClearlyBowlMoveDown() {
    using namespace treasurebowl_detail;
    Show(shakingBowl, false);
    if (!bowl) {
        callbackGoldOverflow1();
        callbackGoldOverflow2();
        return;
    }
    bowl->stopAllActions();
    bowl->setVisible(true);
    // The bowl returns home flattened to 0.8 of its height and springs back. The overflow starts
    // after 0.4 seconds and the flying coins 0.2 seconds later.
    bowl->runAction(cocos2d::CCSequence::create(
        cocos2d::CCSpawn::createWithTwoActions(cocos2d::CCMoveTo::create(kBowlStepSeconds, bowlHome),
                                               cocos2d::CCScaleTo::create(kBowlStepSeconds, 1.0f, 0.8f)),
        cocos2d::CCScaleTo::create(kBowlStepSeconds, 1.0f),
        Call(this, callfunc_selector(NewbieActivityTreasureBowlLayer::callbackGoldOverflow1)),
        cocos2d::CCDelayTime::create(kBowlStepSeconds),
        Call(this, callfunc_selector(NewbieActivityTreasureBowlLayer::callbackGoldOverflow2)), nullptr));
}

void NewbieActivityTreasureBowlLayer::callbackGoldOverflow1() {
    using namespace treasurebowl_detail;
    Show(overflowCompanion, true);
    if (!overflowEffect) {
        callbackGoldHarvest1();
        return;
    }
    overflowEffect->stopAllActions();
    overflowEffect->setVisible(true);
    cocos2d::CCArray* steps = cocos2d::CCArray::create();
    if (cocos2d::CCFiniteTimeAction* play = overflowEffect->copyManualAnimationOnce()) steps->addObject(play);
    // This wait comes on top of the effect's own animation. The last flying coin needs 0.2 + 0.3 +
    // 3 × 0.1 = 0.8 seconds and starts 0.2 later, so an effect shorter than 0.2 seconds cuts it
    // off at the harvest.
    steps->addObject(cocos2d::CCDelayTime::create(kOverflowWait));
    steps->addObject(Call(this, callfunc_selector(NewbieActivityTreasureBowlLayer::callbackGoldHarvest1)));
    overflowEffect->runAction(cocos2d::CCSequence::create(steps));
}

void NewbieActivityTreasureBowlLayer::callbackGoldOverflow2() {
    using namespace treasurebowl_detail;
    for (int i = 0; i < kFlyingCoinCount; ++i) {
        CCNode* coin = flyingCoins[i];
        const bool first = i < kFirstGroupCount;
        CCNode* area = areas[first ? 0 : 1];
        // A coin without its node or area is skipped without harm to the chain, which goes on from
        // the overflow effect and not from these coins.
        if (!coin || !area) continue;
        // Counts within the group: coin 3 is second in its area and waits 0.1 seconds.
        const int order = first ? i : i - kFirstGroupCount;
        const CCPoint landing = LandingPoint(area, coin);
        cocos2d::ccBezierConfig path;
        path.endPosition = landing;
        path.controlPoint_1 = flyingCoinHomes[i];
        // Bends the path 250 above the landing point and 50 outwards, to the left for the first
        // area and to the right for the second.
        path.controlPoint_2 = CCPoint(landing.x + (first ? -kFlightSide : kFlightSide), landing.y + kFlightRise);
        coin->stopAllActions();
        coin->setVisible(true);
        coin->runAction(cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(static_cast<float>(order) * kFlightStagger),
            cocos2d::CCSpawn::createWithTwoActions(cocos2d::CCBezierTo::create(kFlightSeconds, path),
                                                   cocos2d::CCRotateBy::create(kFlightSeconds, 180.0f)),
            cocos2d::CCRotateBy::create(0.1f, 180.0f), cocos2d::CCScaleTo::create(0.1f, 1.0f, 0.6f),
            cocos2d::CCScaleTo::create(0.1f, 1.0f), nullptr));
    }
}

void NewbieActivityTreasureBowlLayer::callbackGoldHarvest1() {
    using namespace treasurebowl_detail;
    Show(overflowEffect, false);
    Show(overflowCompanion, false);
    for (int i = 0; i < kFlyingCoinCount; ++i) {
        CCNode* coin = flyingCoins[i];
        if (!coin) continue;
        // Ends flights still under way, then undoes whatever the flight changed, so the next run
        // starts from the home position.
        coin->stopAllActions();
        coin->setPosition(flyingCoinHomes[i]);
        coin->setRotation(0.0f);
        // A coin stopped in its squash must not stay flat.
        coin->setScale(1.0f);
        coin->setVisible(false);
    }
    cocos2d::CCFiniteTimeAction* play = harvest1 ? harvest1->copyManualAnimationOnce() : nullptr;
    // Covers both a missing sprite and one that has no animation to copy; either way the chain
    // goes on at once.
    if (!play) {
        callbackGoldHarvest2();
        return;
    }
    harvest1->stopAllActions();
    harvest1->setVisible(true);
    harvest1->runAction(cocos2d::CCSequence::createWithTwoActions(
        play, Call(this, callfunc_selector(NewbieActivityTreasureBowlLayer::callbackGoldHarvest2))));
}

void NewbieActivityTreasureBowlLayer::callbackGoldHarvest2() {
    using namespace treasurebowl_detail;
    Show(harvest1, false);
    cocos2d::CCFiniteTimeAction* play = harvest2 ? harvest2->copyManualAnimationOnce() : nullptr;
    if (!play) {
        callbackGoldChange();
        return;
    }
    harvest2->stopAllActions();
    harvest2->setVisible(true);
    harvest2->runAction(cocos2d::CCSequence::createWithTwoActions(
        play, Call(this, callfunc_selector(NewbieActivityTreasureBowlLayer::callbackGoldChange))));
}

void NewbieActivityTreasureBowlLayer::callbackGoldChange() {
    using namespace treasurebowl_detail;
    Show(harvest2, false);
    // Only the picture inside the winnings control pulses, to 1.2 times its size and back; the
    // number itself changes afterwards in callbackAnimEnd.
    CCNode* picture = winningsValue ? NodeUtil::getDeepChildByTag(winningsValue, IconValueCtl::kValuePictureTag) : nullptr;
    if (!picture) {
        callbackAnimEnd();
        return;
    }
    picture->stopAllActions();
    picture->runAction(cocos2d::CCSequence::create(
        cocos2d::CCScaleTo::create(0.15f, 1.2f), cocos2d::CCScaleTo::create(0.1f, 1.0f),
        Call(this, callfunc_selector(NewbieActivityTreasureBowlLayer::callbackAnimEnd)), nullptr));
}

void NewbieActivityTreasureBowlLayer::callbackAnimEnd() {
    if (winningsValue) {
        kdx_singlebyte::XString text;
        text.Format("%d", won);
        winningsValue->setString(text);
    }
    // Enabling comes before RefreshData, which disables the button again when no tries are left.
    // In the opposite order it would stay usable after the last try.
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, kTagStartButton)))
        button->setEnabled(true);
    ResetGoldAnim();
    RefreshData();
}

}  // namespace Tessarine
