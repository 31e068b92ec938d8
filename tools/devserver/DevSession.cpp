/*
 * Serves one client connection of the devserver. A frame comes in through OnFrame, is sent by its
 * packet id to one of the On... handlers, and the handler checks it against the session's state,
 * changes that state and appends answer frames and notes to the output list. SignIn fills the
 * hero's state from the start world, the account and its saved parts. A client logs in, is given
 * its hero, fetches the subject pages one after another, then asks for its mail and is put on the
 * map. What happens on the clock runs through Step, with NextStepIn telling the server loop when
 * to call it.
 */
#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"

#include <algorithm>
#include <string>

#include "base/CRC32.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/PetPackets.h"
#include "net/packets/EquipPackets.h"
#include "net/packets/ProgressPackets.h"
#include "net/packets/WalletPackets.h"

namespace devserver {

// The session begins without a hero: it copies what a hero would own from the world, and m_start
// points at that same world until a login or a role creation picks the account's own start. SignIn
// later sets most of these values again.
DevSession::DevSession(const DevWorld& world, std::vector<WorldAccount>& accounts)
    : m_world(world),
      m_start(&world),
      m_accounts(accounts),
      m_grades(world.grades),
      m_battle(world.battle),
      m_worldBoss(world.worldBoss),
      m_arena(world.arena, world.battle) {
    m_arena.SetPurse(this);
    for (const auto& mission : world.acceptedMissions) m_accepted.insert(mission);
    m_completed = world.completedMissions;
    // Unit 0 is the hero throughout the session. A world without a unit 0 leaves m_heroUnit as it
    // was default made, with nothing from the world in it.
    if (const WorldUnit* hero = world.FindUnit(0)) m_heroUnit = *hero;
    m_bagSlots = world.hero.bagSlots;
    // Both vectors run parallel to the units of the world's town: position i holds the index of
    // the next route point of unit i and whether that unit has left. Their size has to follow the
    // unit list, since they are indexed by position and not by unit id.
    m_routeAt.assign(world.town.units.size(), 0);
    m_left.assign(world.town.units.size(), false);
    // Two earlier winners, so that the bowl's ticker has something to show.
    m_bowlWinners.emplace_back("逍遥客", BowlWinnings(2));
    m_bowlWinners.emplace_back("紫霞", BowlWinnings(0));
}

// Gives what try t of the treasure bowl wins, counted from 0, so BowlWinnings(2) is 688. A try
// past the table wins 0. The array is sized by c_NewbieTries: a count below the five values would
// not compile, and a larger one would fill the rest with 0.
uint32_t DevSession::BowlWinnings(uint32_t t) {
    static const uint32_t c_Winnings[c_NewbieTries] = {188, 388, 688, 1288, 2888};
    return t < c_NewbieTries ? c_Winnings[t] : 0;
}

// Serve is kept apart so that its many early returns still end up here, and the combat value is
// compared after a request that was refused or ignored as well as after one that was served.
void DevSession::OnFrame(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    Serve(frame, length, out);
    // Whatever the request changed (equipment, level, pets, ...) shows in it.
    TellCombat(out);
}

void DevSession::Serve(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    // A frame shorter than its header has no id that could be read, so it is dropped without a
    // note.
    if (length < Tessarine::c_NetFrameHeaderSize) return;
    // Visits whose time ran out while the connection was quiet end first.
    if (m_hero) EndDueVisits(NowMs(), out);
    // The id alone picks the handler, and the handler parses the frame itself. Where several ids
    // share one handler the id is passed along, because the handler needs it to choose the
    // packet's shape and the action. A new request needs its own case here, or it ends in the
    // default branch with only a note.
    switch (Tessarine::NetFrameId(frame)) {
        case 6: {
            // The client closes the connection itself when the protocol differs.
            Tessarine::NetPacket_IntIntString hello(0);
            if (!d::ReadPacket(frame, length, &hello)) return;
            m_handshaken = true;
            Tessarine::NetPacket_IntInt reply(6);
            reply.n1 = c_ClientVersion;
            reply.n2 = c_ProtocolVersion;
            d::PushFrame(out, d::SessionFrameOf(reply));
            return;
        }
        case 10: {
            Tessarine::NetPacket_Ping ping(0);
            if (!d::ReadPacket(frame, length, &ping)) return;
            // The reply is a fresh ping packet under id 10; nothing of the received one is copied
            // into it.
            Tessarine::NetPacket_Ping reply(10);
            d::PushFrame(out, d::SessionFrameOf(reply));
            return;
        }
        case 34:
            OnLogin(frame, length, out);
            return;
        case 39:
            OnNewHero(frame, length, out);
            return;
        case 67:
            OnWallet(frame, length, out);
            return;
        case 41:
            OnSubject(frame, length, out);
            return;
        case 135:
            OnTips(out);
            return;
        case 137:
            OnMail(frame, length, out);
            return;
        case 136:
            // Two handlers share this id. The home handler looks at the frame first and returns
            // true when it has dealt with it; only on false does the frame go on to the general
            // one. Id 57 below works the same way.
            if (!OnHomeTipTaken(frame, length, out)) OnExecuteTip(frame, length, out);
            return;
        case 138:
            OnMailNotice(frame, length, out);
            return;
        case 57:
            if (!OnHomeSwitch(frame, length, out)) OnChatLine(frame, length, out);
            return;
        case 373:
            OnVoiceData(frame, length, out);
            return;
        case 2:
            OnFileRequest(frame, length, out);
            return;
        case 241:
            OnDailyCounters(frame, length, out);
            return;
        case 243:
            OnDailyAward(frame, length, out);
            return;
        case 386:
            OnActiveChest(frame, length, out);
            return;
        case 120:
            OnTransfer(frame, length, out);
            return;
        case 84:
            OnMissionAccept(frame, length, out);
            return;
        case 85:
            OnMissionDrop(frame, length, out);
            return;
        case 86:
            OnMissionHandIn(frame, length, out);
            return;
        case 69:
            OnUseGoods(frame, length, out);
            return;
        case 72:
            OnComposeGems(frame, length, out);
            return;
        case 73:
            OnInlayGem(frame, length, out);
            return;
        case 74:
            OnInlayComposeGem(frame, length, out);
            return;
        case 75:
            OnForgeMagic(frame, length, out);
            return;
        case 76:
            OnDigHole(frame, length, out);
            return;
        case 77:
            OnAdvance(frame, length, out);
            return;
        case 390:
            OnRename(frame, length, out);
            return;
        case 65:
            OnSortWallet(frame, length, out);
            return;
        case 60:
            OnFireBuddy(frame, length, out);
            return;
        case 367:
            OnChangeFashion(frame, length, out);
            return;
        case 83:
            OnNpcShopBuy(frame, length, out);
            return;
        case 70:
            OnTreasureList(frame, length, out);
            return;
        case 71:
            OnTreasureRefresh(frame, length, out);
            return;
        case 374:
            OnStoreVersion(frame, length, out);
            return;
        case 377:
            OnStoreAll(frame, length, out);
            return;
        case 378:
            OnStoreBuy(frame, length, out);
            return;
        case 379:
            OnVipGift(frame, length, out);
            return;
        case 52:
        case 53:
        case 54:
        case 56:
        case 307:
            OnPlayerOnShow(Tessarine::NetFrameId(frame), frame, length, out);
            return;
        case 305:
            OnHatch(frame, length, out);
            return;
        case 309:
        case 310:
            OnCarryPet(Tessarine::NetFrameId(frame), frame, length, out);
            return;
        case 312:
            OnPetReroll(frame, length, out);
            return;
        case 314:
            OnPetSureReset(frame, length, out);
            return;
        case 308:
            OnPetGobbleUp(frame, length, out);
            return;
        case 315:
            OnPetOpenAcupoint(frame, length, out);
            return;
        case 316:
            OnPetGatherDan(frame, length, out);
            return;
        case 317:
            OnPetInlayDan(frame, length, out);
            return;
        case 318:
            OnPetPickDan(frame, length, out);
            return;
        case 319:
            OnPetUpStar(frame, length, out);
            return;
        case 326:
            OnCulture(frame, length, out);
            return;
        case 251:
            OnFamousGift(frame, length, out);
            return;
        case 255:
            OnFamousVisit(frame, length, out);
            return;
        case 256:
            OnFamousVisitTimes(frame, length, out);
            return;
        case 258:
            OnFamousFormation(frame, length, out);
            return;
        // Rewards (DevSessionRewards.cpp).
        case 342:
            OnAchievementGift(frame, length, out);
            return;
        case 237:
            OnLevelGift(frame, length, out);
            return;
        case 352:
            OnNormalDrawInfo(frame, length, out);
            return;
        case 346:
            OnLuxuryDrawInfo(frame, length, out);
            return;
        case 351:
            OnNormalDraw(frame, length, out);
            return;
        case 344:
            OnLuxuryDraw(frame, length, out);
            return;
        case 350:
            OnRedeem(frame, length, out);
            return;
        case 81:
            OnBackpackAdd(frame, length, out);
            return;
        case 46:
            OnUnitPage(frame, length, out);
            return;
        case 45:
            OnQueryUnit(frame, length, out);
            return;
        case 107:
            OnHeroMove(frame, length, out);
            return;
        case 139:
        case 140:
        case 141:
        case 142:
        case 143:
        case 144:
        case 146:
        case 147:
        case 148:
        case 157:
        case 271:
        case 387:
        case 388:
        case 394:
            OnArena(Tessarine::NetFrameId(frame), frame, length, out);
            return;
        case 82:
        case 260:
        case 262:
        case 275:
        case 276:
        case 277:
        case 279:
        case 280:
        case 295:
        case 296:
            OnBattle(Tessarine::NetFrameId(frame), frame, length, out);
            return;
        case 270:
            OnOpenBox(frame, length, out);
            return;
        // ---- the tower and battle activities (DevSessionTower.cpp) ----
        case 355:
            OnTowerNext(frame, length, out);
            return;
        case 356:
            OnTowerOneKey(frame, length, out);
            return;
        case 357:
            OnTowerReset(frame, length, out);
            return;
        case 361:
            OnTowerRanking(frame, length, out);
            return;
        case 364:
        case 365:
            OnBattleActivity(Tessarine::NetFrameId(frame), frame, length, out);
            return;
        // ---- end of the tower and battle activities ----
        case 287:
            OnChest(frame, length, out);
            return;
        case 215:  // the world boss's entry goes the way of its gate's talk
            OnBattle(215, frame, length, out);
            return;
        case 268:
            OnWorldBossEntered(frame, length, out);
            return;
        case 330:
            OnNewbieReturnCharge(frame, length, out);
            return;
        case 331:
            OnNewbieBuyGoods(frame, length, out);
            return;
        case 333:
            OnNewbieQueryReward(out);
            return;
        case 298:
        case 299:
        case 300:
        case 302:
        case 303:
        case 304:
            OnSkill(Tessarine::NetFrameId(frame), frame, length, out);
            return;
        case 158:
        case 160:
        case 161:
        case 162:
        case 163:
        case 164:
        case 166:
        case 167:
        case 169:
        case 171:
        case 172:
        case 186:
        case 187:
        case 189:
        case 190:
        case 195:
        case 198:
        case 201:
        case 202:
            OnGuild(Tessarine::NetFrameId(frame), frame, length, out);
            return;
        case 121:
        case 122:
        case 123:
            OnSociety(Tessarine::NetFrameId(frame), frame, length, out);
            return;
        case 90:
        case 91:
        case 93:
        case 94:
        case 95:
        case 96:
        case 98:
        case 102:
        case 105:
            OnHome(Tessarine::NetFrameId(frame), frame, length, out);
            return;
        case 203:  // the first guilds, asked for on the way into the town
            OnFirstGuild(frame, length, out);
            return;
        // Sent on the way into the town: the map name, the rob-soul state
        // and the activity states. The devserver has none of these to tell;
        // the activity states' request (329 {0, 6}) is when the client's
        // main scene stands, and the rewards' progress goes then.
        case 329:
            // The three handlers get the same untouched frame one after another, and each parses
            // it for itself. They run in this order, so the reward answers stand before those of
            // the activities in the output.
            OnActivityStates(frame, length, out);  // rewards
            OnGameActivity(frame, length, out);    // the game activities
            OnActivityDay(frame, length, out);     // the battle activities
            return;
        // Listed only so that the request stays out of the default branch, which would write a
        // note for it.
        case 112:
            return;
        // ---- timed stamina, online award, monthly card (DevSessionTimed.cpp) ----
        case 209:  // at each main-scene entry: the rob-soul state is not served
            OnTownEntered(frame, length, out);
            OnLoginTownEntered(frame, length);  // login rewards
            return;
        case 322:
            OnFixTimeStamina(frame, length, out);
            return;
        case 335:
            OnMonthlyCardGold(frame, length, out);
            return;
        case 366:
            OnThiefTransfer(frame, length, out);
            return;
        case 369:
            OnOnlineAward(frame, length, out);
            return;
        case 370:
            OnOnlineAwardState(frame, length, out);
            return;
        // ---- end of timed stamina, online award, monthly card ----
        // ---- login rewards and redeem codes (DevSessionLogin.cpp) ----
        case 213:
            OnRedeemCode(frame, length, out);
            return;
        case 238:
            OnTotalLoginGift(frame, length, out);
            return;
        case 239:
            OnLandReward(frame, length, out);
            return;
        case 384:
            OnLoginSevenDay(frame, length, out);
            return;
        // ---- end of login rewards and redeem codes ----
        case 214:  // the world boss's state, answered on the clock
            // OnStateAsk is given no output list, so it can only remember the question; what the
            // boss has to say goes out through m_worldBoss.Step.
            if (NeedsHero("world boss state (214)", out)) m_worldBoss.OnStateAsk();
            return;
        // An unknown id leaves the connection and the session's state alone. The note in the
        // output names the id.
        default:
            PushNote(out,
                        "packet " + std::to_string(Tessarine::NetFrameId(frame)) + " not served: ignored");
            return;
    }
}

// Sets up the session for one hero. The caller must have pointed m_start at the account's start
// world already, because Start() is read from the first lines on. saved is null for a role just
// made, which then keeps the beginnings set here. The session counts as signed in afterwards even
// if a saved part did not read: OnLogin looks at m_unreadParts and takes the sign-in back.
void DevSession::SignIn(const WorldHero& hero, const SavedParts* saved) {
    m_unreadParts.clear();
    // What the store keeps of a hero starts from the world here too, so that
    // a hero signed in earlier on this connection leaves nothing of its own.
    m_heroUnit = WorldUnit();
    if (const WorldUnit* unit = Start().FindUnit(0)) m_heroUnit = *unit;
    m_bagSlots = hero.bagSlots;
    // Cleared before it is filled: insert would leave an entry of an earlier hero with the same
    // mission id, and its old progress, in place.
    m_accepted.clear();
    for (const auto& mission : Start().acceptedMissions) m_accepted.insert(mission);
    m_completed = Start().completedMissions;
    m_grades = Start().grades;
    m_treasure.clear();
    m_treasureDraws = 0;
    m_treasureFilled = false;
    m_treasureDueMs = -1;
    m_newbieCharge = 0;
    m_newbieGoods = 0;
    // This opens the handlers that NeedsHero guards. m_loaded stays false until SendSubjects has
    // sent the last page, so a signed-in hero is not yet a loaded one.
    m_hero = true;
    m_loaded = false;
    m_heroName = hero.roleName;
    m_heroGuid = hero.guid;
    m_heroX = hero.entry.x;
    m_heroY = hero.entry.y;
    m_copper = hero.currency0;
    m_gold = hero.currency1;
    m_crystals = hero.currency2;
    m_forgeAttempts = 0;
    m_stamina = hero.stamina;
    m_heroLevel = hero.level;
    m_buddies = hero.buddies;
    m_pets = Start().pets.heroPets;
    m_petOffers.clear();
    m_profession = hero.profession;
    m_totalGold = hero.totalGold;
    m_drug = hero.drug;
    m_takenTips.clear();
    m_takenMails.clear();
    // The VIP level is worked out from the total gold and not stored with the hero, so m_totalGold
    // has to be set before this line.
    m_vipLevel = m_world.shop.VipLevelOf(m_totalGold);
    m_storeBought.clear();
    // The counters start with what the start world says was bought of each goods: first today's
    // number, then the total.
    for (const WorldStoreGoods& g : Start().shop.store.goods)
        m_storeBought[g.goodsId] = std::make_pair(g.boughtToday, g.boughtTotal);
    m_vipGifts.clear();
    m_guild = SessionGuild();
    StartHome();
    // A hero without a show name appears in the boss scene under its role name.
    m_worldBoss.SetHeroName(hero.showName.empty() ? hero.roleName : hero.showName);
    m_arena.SetHero(hero, Start().arena);
    // The world's page holds the skills of the world hero's profession; a
    // hero made of another profession starts with that profession's own.
    const WorldSubject* page = Start().FindSubject("Skill");
    std::string skillPage = page ? page->xml : std::string();
    if (hero.profession != Start().hero.profession) skillPage = m_world.StartSkillPage(hero.profession, hero.level);
    m_skills.Load(m_world, skillPage, hero.profession, hero.level);
    // The saved parts are taken in two goes. The ledger parts come before the culture and famous
    // starts and the combat sum that follow; the others come at the very end, after the Start...
    // calls have set their beginnings. Moving either call changes what those steps find.
    if (saved) LoadLedgerParts(*saved);
    StartCulture();
    StartFamous();
    // The snapshot the client loads carries it (HeroNow).
    m_combatValue = HeroCombat();
    m_combatTold = true;
    // The arena gets the same sum the hero's snapshot will show, so this has to follow HeroCombat.
    m_arena.SetCombat(m_combatValue);
    StartRewards();  // rewards
    m_townAt = 0;
    StartActive();  // the day's activeness
    StartTower();   // the tower and battle activities
    StartTimed();   // timed stamina, online award, monthly card
    StartLoginRewards();  // login rewards and redeem codes
    StartActivities();  // the game activities
    if (saved) LoadParts(*saved);
}

// Puts the signed-in hero back on the map without a new login: just the scene entry is sent, at
// the position last recorded in m_heroX and m_heroY. Without a hero it does nothing and leaves no
// note.
void DevSession::Resume(std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    if (!m_hero) return;
    // The map entry puts the hero in the town: a battle it was in is over.
    m_battle.Drop();
    m_worldBoss.Drop();
    m_arena.Drop();
    // A copy of the start world's entry is altered, so the world's own entry point stays as it is
    // for the next login. The entry's command is emptied because this is not a first arrival.
    WorldEntry entry = Start().hero.entry;
    entry.scene = TownScene();
    entry.command.clear();
    entry.x = m_heroX;
    entry.y = m_heroY;
    d::PushFrame(out, EnterSceneFrame(entry));
}

// The guard most handlers call right after parsing. It returns false and leaves a note naming the
// request, but sends the client no frame. Handlers write it behind a failed-parse test with ||, so
// a frame that does not parse is dropped without this note.
bool DevSession::NeedsHero(const char* what, std::vector<DevOutput>* out) {
    if (m_hero) return true;
    PushNote(out, std::string(what) + " before a hero signed in: ignored");
    return false;
}

// Judges a login claim and acts on one of three verdicts. A refusal sends its reply frames and
// stops. A new account is entered in the list if it is missing and then waits for role creation
// (39). An account with a hero is signed in, and its hero frame is built and checked before
// anything of the hero is sent.
void DevSession::OnLogin(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_5String login(0);
    if (!d::ReadPacket(frame, length, &login)) return;
    // Remembers how long the output was before this login, so that the login's own frames can be
    // cut off again if a saved part turns out not to read.
    const size_t told = out->size();
    const LoginClaim claim = ReadLoginClaim(login);
    const LoginVerdict verdict = JudgeLogin(m_accounts, claim);
    // A new login starts the loading over.
    m_hero = false;
    // The session goes back to the shared world and forgets the earlier uid and subject exchange
    // before the verdict is acted on. A login that is refused therefore signs out the hero that
    // was here too.
    m_start = &m_world;
    m_awaitingHero = false;
    m_uid.clear();
    m_token.clear();
    m_awaitingAck = false;
    m_nextSubject = 0;

    // The limit stops only a uid that is not in the list. The new-account verdict is also given to
    // a known account that has no hero yet, and that one may go on although the list is full.
    if (verdict == kLoginNewAccount && !FindAccount(m_accounts, claim.uid) && m_accounts.size() >= m_accountLimit) {
        // Refused rather than served and forgotten.
        PushNote(out, "accounts limit of " + std::to_string(m_accountLimit) + " reached: a new account is refused");
        d::PushFrame(out, LoginRefusedFrame(kAccountsFullText));
        return;
    }
    // The hook runs before the account is looked up for use below, so whatever it changes in the
    // accounts is seen by this login. It is not called for a refused one.
    if (verdict != kLoginRefused && m_beforeSignIn) m_beforeSignIn(claim.uid);

    if (verdict == kLoginNewAccount) {
        WorldAccount* account = FindAccount(m_accounts, claim.uid);
        // The first login of an account gets the intro comic; the flag is set a few lines below,
        // so a second login before a role is made goes straight to role creation.
        const bool introShown = account && account->introShown;
        for (DevFrame& f : LoginReplyFrames(verdict, introShown)) d::PushFrame(out, std::move(f));
        if (!account) {
            WorldAccount fresh;
            fresh.uid = claim.uid;
            fresh.token = claim.token;
            m_accounts.push_back(fresh);
            // The pointer is taken after the push, since push_back may move the accounts to new
            // storage and leave older pointers dangling.
            account = &m_accounts.back();
        }
        account->introShown = true;
        // This flag is what lets OnNewHero through. It finds the account by the uid kept here and
        // copies the token into the trial account it builds.
        m_awaitingHero = true;
        m_uid = claim.uid;
        m_token = claim.token;
        PushNote(out, introShown ? "new account: role creation (39)" : "new account: intro comic (363)");
        return;
    }
    for (DevFrame& f : LoginReplyFrames(verdict)) d::PushFrame(out, std::move(f));
    // From here on the account has a hero. A refused claim has received its reply frames above and
    // is done.
    if (verdict != kLoginHero) return;
    if (!m_world.hasHero) {
        PushNote(out, "the world has no hero.xml: no hero to load");
        return;
    }
    // A hero verdict is a known account's.
    WorldAccount* account = FindAccount(m_accounts, claim.uid);
    if (!account) return;
    // Its GUID is its own, never the world's: whoever knows the GUID may
    // resume the hero's session.
    if (account->guid == _GUID() && !NewHeroGuid(&account->guid)) {
        PushNote(out, "no random source for the hero's GUID: no hero to load");
        return;
    }
    // m_start has to be set before SignIn, which reads the missions, grades, pets and store of the
    // start world through Start().
    m_start = &StartWorldOf(m_world, *account);
    const WorldHero signedIn = HeroOfAccount(m_world, *account);
    SignIn(signedIn, &account->saved);
    // Built after SignIn because HeroNow takes the hero as the session now holds it, saved parts
    // included.
    DevFrame hero = LoadHeroFrame(HeroNow(signedIn));
    // An empty frame means the hero could not be packed into one. SignIn has set m_hero by now, so
    // it is taken back and later requests are turned away by NeedsHero.
    if (hero.empty()) {
        m_hero = false;
        PushNote(out, "the hero does not fit one frame: no hero to load");
        return;
    }
    if (!m_unreadParts.empty()) {
        // Served from the world, the hero would be saved over what is stored.
        m_hero = false;
        // The success replies pushed earlier in this login are cut off again, so the client sees
        // the refusal and not a sign-in followed by one. Notes written by this login go with them.
        out->resize(told);
        for (const std::string& part : m_unreadParts)
            PushNote(out, "the saved " + part +
                              " of the hero does not read: sign-in refused, the stored hero left as it is");
        d::PushFrame(out, LoginRefusedFrame(c_UnreadableHeroText));
        return;
    }
    // The uid is stored only once nothing can fail any more; the failed ways out above leave it
    // empty, as the start of the login made it.
    m_uid = claim.uid;
    m_showName = signedIn.showName;
    d::PushFrame(out, PaymentUserIdFrame(claim.uid));
    d::PushFrame(out, std::move(hero));
    SendBuddies(out);
    SendPets(out);
    SendMoneyProducts(out);
}

// Creates the account's hero. The checks run on a trial account first, and the stored account is
// changed only when the name, the profession, the GUID and the hero's frame have all passed. On
// success the session is signed in here, without another login.
void DevSession::OnNewHero(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_NewHero ask(0);
    if (!d::ReadPacket(frame, length, &ask)) return;
    if (!m_awaitingHero) {
        if (m_hero) {
            PushNote(out, "role creation refused: the account has a hero");
            d::PushFrame(out, NewHeroRefusedFrame(kNewHeroHasHero));
        } else {
            PushNote(out, "role creation before a login: ignored");
        }
        return;
    }
    // The string is built with its length, so a zero character inside the name does not cut it
    // short before JudgeNewHero sees it.
    const std::string name(ask.roleName.c_str(), static_cast<size_t>(ask.roleName.GetLength()));
    // The first refusal found is the one told: each later check runs only while this pointer is
    // still null. That also keeps a GUID from being drawn for a role that is refused anyway.
    const char* refusal = JudgeNewHero(m_accounts, m_world, name, ask.profession);
    // The hero is made as its profession's record says.
    if (!refusal && (!m_world.hasHero || !m_world.NewHeroWorld(ask.profession) || !FindAccount(m_accounts, m_uid)))
        refusal = kNewHeroNoTemplate;
    // The trial account. It carries the new hero's values through the checks below, so a refusal
    // leaves the entry in m_accounts exactly as it was.
    WorldAccount made;
    made.uid = m_uid;
    made.token = m_token;
    made.hero = true;
    made.heroName = name;
    made.profession = ask.profession;
    made.introShown = true;
    if (!refusal && !NewHeroGuid(&made.guid)) refusal = kNewHeroNoTemplate;
    DevFrame hero;
    if (!refusal) {
        // Packed now, before the account is touched, to find out whether such a hero fits one
        // frame. The frame is kept as a fallback for the one built after the sign-in.
        hero = LoadHeroFrame(HeroOfAccount(m_world, made));
        if (hero.empty()) refusal = kNewHeroNoTemplate;
    }
    if (refusal) {
        PushNote(out, "role creation of " + d::Printable(ask.roleName) + " as profession " +
                             std::to_string(ask.profession) + " refused: " + refusal);
        d::PushFrame(out, NewHeroRefusedFrame(refusal));
        return;
    }
    // The account now has its hero; a later login loads it. The login made
    // the account.
    if (WorldAccount* account = FindAccount(m_accounts, m_uid)) {
        account->hero = true;
        account->heroName = made.heroName;
        account->profession = made.profession;
        account->introShown = true;
        account->guid = made.guid;
        // Saved parts left in the account would otherwise be loaded into the new hero at its next
        // login.
        account->saved.clear();
    }
    PushNote(out, "role " + d::Printable(ask.roleName) + " created as profession " +
                         std::to_string(ask.profession));
    m_awaitingHero = false;
    m_start = &StartWorldOf(m_world, made);
    // No saved parts are passed: a hero just made starts from its start world alone. m_start was
    // set on the line before, as SignIn needs it.
    SignIn(HeroOfAccount(m_world, made));
    // Its own values (its combat sum) rather than the world hero's.
    DevFrame own = LoadHeroFrame(HeroNow(HeroOfAccount(m_world, made)));
    // Should the hero's own values not fit one frame, the frame that passed the check above is
    // sent in its place, so the client gets a hero either way.
    if (!own.empty()) hero = std::move(own);
    d::PushFrame(out, PaymentUserIdFrame(m_uid));
    d::PushFrame(out, std::move(hero));
    SendBuddies(out);
    SendPets(out);
    SendMoneyProducts(out);
}

// Answers with the pages of one wallet of one unit. Unit 0 is shown from m_heroUnit, which the
// session changes, and other units from the start world. A unit the world does not have goes on as
// a null pointer, and WalletPageFrames decides what is sent for it.
void DevSession::OnWallet(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_WalletSynchClient ask(0);
    if (!d::ReadPacket(frame, length, &ask)) return;
    if (!NeedsHero("wallet request", out)) return;
    // The client's records are those of the page it echoes: nothing to keep.
    // The hero's own wallets are served as they now stand (bought, worn,
    // kept from an earlier login); other units' as the world has them.
    const WorldUnit* unit = Start().FindUnit(ask.unit);
    if (ask.unit == 0 && unit) unit = &m_heroUnit;
    // Only the low seven bits of the wallet field name the wallet: 0x81 and 0x01 both ask for
    // wallet 1.
    std::vector<DevFrame> pages = WalletPageFrames(unit, ask.unit, ask.wallet & 0x7F);
    // The limit covers the pages sent over the session's life, not those of one request. A request
    // that would pass it is left out as a whole, so the client does not get half a wallet, and the
    // note is written just once.
    if (m_walletPages + pages.size() > c_MaxWalletPages) {
        if (!m_walletLimitNoted)
            PushNote(out, "wallet pages limit of " + std::to_string(c_MaxWalletPages) +
                                 " reached: further wallet requests are not answered");
        m_walletLimitNoted = true;
        return;
    }
    m_walletPages += static_cast<unsigned>(pages.size());
    for (DevFrame& f : pages) d::PushFrame(out, std::move(f));
}

// Drives the exchange of subject pages. A 0 starts it from the first page; another number is the
// acknowledgement of the page sent last and brings the next ones.
void DevSession::OnSubject(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask)) return;
    if (!NeedsHero("subject request", out)) return;
    if (ask.n1 == 0) {
        // From the start, under a new sequence A.
        m_series = m_nextSeries;
        // The sequence is held to 15 bits and wraps from 0x7FFF to 0. Shifted left by 16 for the
        // acknowledgement it then stays clear of the sign bit.
        m_nextSeries = (m_nextSeries + 1) & 0x7FFF;
        m_nextSubject = 0;
        m_awaitingAck = false;
        SendSubjects(out);
        return;
    }
    // A repeated acknowledgement ends here: the first one cleared m_awaitingAck or made a new page
    // wait, so the same number cannot push the exchange on twice by this way.
    if (!m_awaitingAck) {
        PushNote(out, "subject acknowledgement " + std::to_string(ask.n1) +
                             " while no page waits for one: ignored");
        return;
    }
    m_awaitingAck = false;
    if (ask.n1 != m_expectedAck) {
        PushNote(out, "subject acknowledgement " + std::to_string(ask.n1) + ", expected " +
                             std::to_string(m_expectedAck) + ": the subject exchange ends");
        // The position is moved past the last page, and the end frame is not sent. Since
        // SendSubjects is not called, m_loaded stays as it is; the client has to ask with 0 to
        // begin anew.
        m_nextSubject = Start().subjects.size();
        return;
    }
    SendSubjects(out);
}

// Sends pages from m_nextSubject on until one of them wants an acknowledgement, then returns.
// OnSubject calls it again when that has come, and m_nextSubject has kept the place. The end frame
// goes out in the call that finds no page left.
void DevSession::SendSubjects(std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    while (m_nextSubject < Start().subjects.size()) {
        // Sequence B is the page number; the subject count keeps it within 16 bits.
        const int page = static_cast<int>(m_nextSubject++);
        // A copy, because the text may be exchanged for the hero's own page and the start world's
        // must stay unchanged.
        WorldSubject s = Start().subjects[static_cast<size_t>(page)];
        // As the hero now stands; the world's page when that grew past one frame.
        WorldSubject current = s;
        if (HeroPage(s.name, &current.xml)) {
            // A trial frame that is thrown away: it only tells whether the page packs into one
            // frame. Both sequences are set to 0x7FFF, the highest number m_series can take.
            if (!SubjectPageFrame(current, 0x7FFF, 0x7FFF).empty())
                s = current;
            else
                PushNote(out, "the hero's " + s.name + " page does not fit one frame: the world's is sent");
        }
        // Pages that want no acknowledgement carry -1 in place of the sequence, and the loop goes
        // straight on to the next.
        if (!s.ack) {
            d::PushFrame(out, SubjectPageFrame(s, -1, page));
            continue;
        }
        d::PushFrame(out, SubjectPageFrame(s, m_series, page));
        // The client is expected to return the number of the next page in the low 16 bits and the
        // sequence above them. For page 2 in sequence 5 that is 3 | (5 << 16), or 327683.
        m_expectedAck = ((page + 1) & 0xFFFF) | (m_series << 16);
        m_awaitingAck = true;
        return;
    }
    d::PushFrame(out, SubjectEndFrame());
    // The loading is over: what changed since the snapshot replaces its value.
    m_loaded = true;
    // Comes after m_loaded is set, so that the value is told as to a client whose loading is
    // finished.
    TellCombat(out, true);
    SendGuildAtLoading(out);
}

// Writes the named page as the hero now stands and returns true, or returns false when no part of
// the session owns that name. On false SendSubjects sends the start world's page unchanged.
bool DevSession::HeroPage(const std::string& name, std::string* xml) const {
    if (name == "Skill") {
        *xml = m_skills.PageXml();
    } else if (name == "CultureGod") {
        *xml = m_culture.page.Xml();
    } else if (name == "Famous") {
        *xml = m_famous.Xml();
    } else if (name == "Mission") {
        *xml = DevWorld::MissionPage(m_accepted, m_completed);
    } else if (name == "BattleSchedule") {
        *xml = DevWorld::SchedulePage(m_grades);
    } else {
        // The modules are asked in turn and the first to return true ends the search, so a name
        // should belong to one of them only.
        return HomePage(name, xml) || VipStorePage(name, xml) || RewardPage(name, xml) ||
               ActivePage(name, xml) || TowerPage(name, xml) || TimedPage(name, xml) ||
               LoginRewardPage(name, xml) || ActivityPage(name, xml);
    }
    return true;
}

void DevSession::OnTips(std::vector<DevOutput>* out) {
    if (!NeedsHero("tips request", out)) return;
    // Tips taken on this connection (136) stay gone; a hero an account
    // created has the notices of its start.
    for (DevFrame& f : TipFrames(Start(), &m_takenTips)) devsession_detail::PushFrame(out, std::move(f));
}

// The number in the request tells two uses apart. Anything but 0 comes from the open mailbox and
// gets the list alone. With 0 the client is at the end of its loading: it gets the list with the
// start world's refresh value, and then the scene entry.
void DevSession::OnMail(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask)) return;
    if (!NeedsHero("mail list request", out)) return;
    if (ask.n1 != 0) {
        // The mailbox asks for itself: it redraws what it gets.
        d::PushFrame(out, MailListFrame(Start(), 1, &m_takenMails));
        return;
    }
    // The loading exchange ends with the map entry.
    d::PushFrame(out, MailListFrame(Start(), Start().mailRefresh, &m_takenMails));
    d::PushFrame(out, EnterSceneFrame(Start()));
}

// Answers a request for a file. A refused or missing file is told at once with size -1, and a copy
// the client already has with size -2. In the remaining case nothing is sent here: the bytes are
// queued, and NextFileChunk hands them out.
void DevSession::OnFileRequest(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntIntString ask(0);
    if (!d::ReadPacket(frame, length, &ask)) return;
    const unsigned int requestId = static_cast<unsigned int>(ask.n1);
    const unsigned int clientCrc = static_cast<unsigned int>(ask.n2);
    const std::string name(ask.str1.c_str(), static_cast<size_t>(ask.str1.GetLength()));
    const std::string shown = d::Printable(ask.str1);

    Tessarine::NetPacket_DownloadFile status(2);
    status.requestId = requestId;
    status.fileSize = -1;
    // Tested before the file is read, so a full queue costs no reading. The queue holds whole
    // files in memory, and this bounds their number.
    if (m_files.size() >= c_MaxQueuedFiles) {
        PushNote(out, "file " + shown + " refused: " + std::to_string(c_MaxQueuedFiles) + " files queued");
        d::PushFrame(out, d::SessionFrameOf(status));
        return;
    }
    FileTransfer t;
    t.requestId = requestId;
    switch (ReadPushedFile(m_world, name, &t.bytes)) {
        case kPushedFileRefused:
            PushNote(out, "file " + shown + " refused: not a plain relative name");
            d::PushFrame(out, d::SessionFrameOf(status));
            return;
        case kPushedFileMissing:
            PushNote(out, "file " + shown + " not found");
            d::PushFrame(out, d::SessionFrameOf(status));
            return;
        case kPushedFileTooLarge:
            PushNote(out, "file " + shown + " refused: larger than 1 MiB");
            d::PushFrame(out, d::SessionFrameOf(status));
            return;
        case kPushedFileOk:
            break;
    }
    // The checksum starts from 0 and runs over the whole content, to be compared with the one the
    // client sent for its own copy.
    const unsigned int crc = CRC32_Generate(0, reinterpret_cast<const unsigned char*>(t.bytes.data()),
                                            static_cast<unsigned long>(t.bytes.size()));
    // 0 also stands for "no copy", so it never counts as up to date.
    if (clientCrc != 0 && crc == clientCrc) {
        status.fileSize = -2;
        d::PushFrame(out, d::SessionFrameOf(status));
        return;
    }
    m_files.push_back(std::move(t));
}

// Hands out one chunk per call, from the file at the front of the queue, and returns false when
// nothing is queued. A file of two and a half chunks takes three calls, the last with half a
// chunk, and only then does the next file get its turn.
bool DevSession::NextFileChunk(DevFrame* frame) {
    if (m_files.empty()) return false;
    FileTransfer& t = m_files.front();
    const size_t n = std::min<size_t>(c_FileChunkBytes, t.bytes.size() - t.offset);
    Tessarine::NetPacket_DownloadFile chunk(2);
    chunk.fileSize = static_cast<int>(t.bytes.size());
    chunk.offset = static_cast<unsigned int>(t.offset);
    chunk.requestId = t.requestId;
    // The packet only points into the queued bytes. The frame has to be made from it before the
    // file is popped below, which frees them.
    chunk.data = t.bytes.data() + t.offset;
    chunk.dataLength = static_cast<unsigned long>(n);
    *frame = devsession_detail::SessionFrameOf(chunk);
    t.offset += n;
    // An empty file still goes out as one chunk of 0 bytes.
    if (t.offset >= t.bytes.size()) m_files.pop_front();
    return true;
}

// ---- missions ----

// Accepting (npc, mission): the mission's progress, 0 when new. The
// devserver does not know the mission tables or the NPCs; it refuses what
// the client itself never accepts.
void DevSession::OnMissionAccept(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    // The request holds the NPC in n1 and the mission in n2. Just the mission is looked at.
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a mission accept", out)) return;
    const uint32_t id = static_cast<uint32_t>(ask.n2);
    const std::string name = "mission " + std::to_string(id);
    if (id == 0 || id > DevWorldLimits::c_MaxMissionId) {
        PushNote(out, name + ": no such mission, ignored");
        return;
    }
    if (m_completed.count(id) != 0) {
        PushNote(out, name + " already completed: ignored");
        return;
    }
    // The limit is for missions that would be added. One accepted already passes even with a full
    // list and is answered with its progress again.
    if (m_accepted.count(id) == 0 && m_accepted.size() >= DevWorldLimits::c_MaxAcceptedMissions) {
        PushNote(out, name + ": 20 missions accepted already, ignored");
        return;
    }
    // emplace leaves an existing entry alone, so this reads the progress already made, for example
    // 1 after the talk goal was met, and 0 for a mission just added.
    const int32_t progress = m_accepted.emplace(id, 0).first->second;
    Tessarine::NetPacket_IntInt reply(84);
    reply.n1 = static_cast<int>(id);
    reply.n2 = progress;
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// Erasing the mission forgets its progress as well, so accepting it again starts from 0. A mission
// that was not accepted gets a note and no answer frame.
void DevSession::OnMissionDrop(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a mission drop", out)) return;
    const uint32_t id = static_cast<uint32_t>(ask.n1);
    if (m_accepted.erase(id) == 0) {
        PushNote(out, "mission " + std::to_string(id) + " not accepted: drop ignored");
        return;
    }
    Tessarine::NetPacket_Int reply(85);
    reply.n1 = static_cast<int>(id);
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// Handing in (npc, mission) completes an accepted mission and gives its
// awards (experience, copper, items); the goal is the client's to check, the
// devserver takes it as met. A bag without room for the items keeps the
// mission accepted.
void DevSession::OnMissionHandIn(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a mission hand-in", out)) return;
    const uint32_t id = static_cast<uint32_t>(ask.n2);
    // This also stops a second hand-in: the first one takes the mission out of m_accepted below,
    // so its awards are given once.
    if (m_accepted.count(id) == 0) {
        PushNote(out, "mission " + std::to_string(id) + " not accepted: hand-in ignored");
        return;
    }
    const auto award = m_world.missionAwards.find(id);
    const RewardItems none;
    // The empty list has a name of its own because items is a reference and is still used at the
    // end of the method, long after a temporary would be gone.
    const RewardItems& items = award != m_world.missionAwards.end() ? award->second.items : none;
    // The room for the whole award is tested before the mission is moved to the completed ones.
    // The client can make room and hand it in again.
    if (!BagTakesAll(items)) {
        Refuse(86, "背包空间已满", out);
        return;
    }
    m_accepted.erase(id);
    m_completed.insert(id);
    Tessarine::NetPacket_Int reply(86);
    reply.n1 = static_cast<int>(id);
    d::PushFrame(out, d::SessionFrameOf(reply));
    // A mission without an award entry is complete with the answer above. The items need no test
    // here, since the empty list gives nothing.
    if (award == m_world.missionAwards.end()) return;
    if (award->second.copper != 0) GainCopper(award->second.copper, out);
    GainHeroExp(award->second.exp, out);
    GiveAll(items, out);
}

// Moves each accepted mission whose goal is a talk to this unit from progress 0 to 1 and tells the
// client with packet 84. The result says whether the unit belongs to a talk goal at all, even if
// no mission moved; OnBattle passes the talk on to the battle only when it is false.
bool DevSession::OnTalkGoal(uint32_t unit, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    bool any = false;
    for (const WorldTalkGoal& goal : m_world.town.talkGoals) {
        // The loop does not stop at the first match, because one unit may be the goal of several
        // missions.
        if (goal.unit != unit) continue;
        any = true;
        const auto held = m_accepted.find(goal.mission);
        const std::string name = "mission " + std::to_string(goal.mission);
        if (held == m_accepted.end()) {
            PushNote(out, "talk to unit " + std::to_string(unit) + ": " + name + " not accepted");
            continue;
        }
        if (held->second != 0) {
            PushNote(out, "talk to unit " + std::to_string(unit) + ": " + name + " already reached its goal");
            continue;
        }
        held->second = 1;
        Tessarine::NetPacket_IntInt reply(84);
        reply.n1 = static_cast<int>(goal.mission);
        reply.n2 = held->second;
        d::PushFrame(out, d::SessionFrameOf(reply));
    }
    return any;
}

// ---- goods and pets ----

void DevSession::Refuse(unsigned short id, const char* text, std::vector<DevOutput>* out) {
    PushFailure(id, text, out);
    PushNote(out, "request " + std::to_string(id) + " refused");
}

// Reports a failed operation with packet 9. The top bit marks the failure and the low bits hold
// the operation: a refused request 69 is sent as 0x80000045.
void DevSession::PushFailure(unsigned operation, const char* text, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntString result(9);
    result.n1 = static_cast<int>(0x80000000u | operation);
    result.str1 = text;
    d::PushFrame(out, d::SessionFrameOf(result));
}

const char* const DevSession::c_UnsavedText = "服务器存档失败";
const char* const DevSession::c_UnreadableHeroText = "角色存档无法读取";

// Called when the changes of a request could not be stored. The frames collected for it are thrown
// away, as they would show the client something that was not kept, and the session is put back to
// fit the store. A login is undone, a created role is taken back, and otherwise the hero is
// restored from saved. An id of 0 stands for something the server did by itself.
void DevSession::Unsaved(unsigned short id, const SavedParts& saved, std::vector<DevOutput>* out) {
    out->clear();
    // The request's number names the operation, unless the client gives
    // that number an effect of its own.
    unsigned operation = id;
    // For these numbers 0 is sent as the operation. The operations set further down, such as 2, 7
    // and 16, are chosen on purpose for the effect they have on the client.
    for (unsigned own : {2u, 3u, 5u, 6u, 7u, 14u, 15u, 16u, 19u})
        if (operation == own) operation = 0;
    const char* undone = "the hero as the store holds it";
    if (id == 34) {
        // The client forgets the sign-in (operation 2) and starts it again.
        m_hero = false;
        m_awaitingHero = false;
        m_uid.clear();
        m_token.clear();
        operation = 2;
        undone = "the login undone";
    } else if (id == 39 && m_hero) {
        // The role made is gone again: the client's create button comes back (operation 7).
        m_hero = false;
        // The uid and token are kept here, unlike after a failed login, so that the client can
        // send its role creation again without signing in anew.
        m_awaitingHero = true;
        operation = 7;
        undone = "the role undone";
    } else if (m_hero && !RestoreSaved(saved)) {
        // The hero could not be put back either. The session no longer agrees with the store, so
        // the hero is signed out and not played on.
        m_hero = false;
        m_uid.clear();
        m_token.clear();
        operation = 16;
        undone = "the hero signed out";
    }
    PushFailure(operation, c_UnsavedText, out);
    PushNote(out, (id ? "request " + std::to_string(id) : std::string("what the server did")) +
                      " not kept: " + undone);
}

// Finds goods by their slot number, which is not their index in the vector. Null means an unknown
// wallet or an empty slot. The pointer leads into the wallet's vector and is no longer valid once
// something is added to or erased from that wallet.
WorldGoods* DevSession::HeroGoods(unsigned wallet, uint32_t slot) {
    if (wallet >= WorldUnit::c_WalletCount) return nullptr;
    for (WorldGoods& g : m_heroUnit.wallets[wallet])
        if (g.slot == slot) return &g;
    return nullptr;
}

// Only the hero's own use of goods is served (operation 2): one of the stack
// goes (64), and the goods a use gives fill free bag slots (63) and show as
// an award (79). A rename card or a devouring egg only opened a dialog on
// the client: nothing goes.
void DevSession::OnUseGoods(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    // The branches below sort the request by operation and wallet. Operation 1 on the bag (1) or
    // the magic wallet (5) puts something on, and on the equipment wallet (0) it takes something
    // off; operation 6 forges worn equipment, and 3 to 5 go to the shop. What is left must be
    // operation 2 of the hero, or it is refused.
    Tessarine::NetPacket_WalletUseGoods ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a goods operation", out)) return;
    if (ask.unitIndex == 0 && ask.operation == 1 && ask.walletNumber == 1) {
        PutOn(ask.slot, out);
        return;
    }
    if (ask.unitIndex == 0 && ask.operation == 1 && ask.walletNumber == 5) {
        PutOnMagic(ask.slot, out);
        return;
    }
    if (ask.unitIndex == 0 && ask.operation == 1 && ask.walletNumber == 0) {
        // One wallet holds the equipment and the magic goods; the slot range tells which of the
        // two is to come off.
        if (ask.slot >= c_FirstMagicSlot && ask.slot <= c_LastEquipSlot)
            TakeOffMagic(ask.slot, out);
        else
            TakeOff(ask.slot, out);
        return;
    }
    if (ask.unitIndex == 0 && ask.operation == 6 && ask.walletNumber == 0) {
        OnForge(ask.slot, ask.parameter == 1, out);
        return;
    }
    if (ask.operation >= 3 && ask.operation <= 5) {
        // The buddies share the hero's bag, buy-back and treasure wallets.
        OnShopGoods(ask.operation, ask.walletNumber, ask.slot, out);
        return;
    }
    if (ask.unitIndex != 0 || ask.operation != 2) {
        Refuse(69, "该操作暂不支持", out);
        return;
    }
    WorldGoods* goods = HeroGoods(ask.walletNumber, ask.slot);
    if (!goods || goods->count == 0) {
        Refuse(69, "物品不存在", out);
        return;
    }
    // Copied now because the entry may be erased below, after which goods no longer points at it,
    // while the item is still needed to find what its use gives.
    const uint32_t item = goods->itemId;
    // The famous persons' items come first. On true the use has been dealt with there, and nothing
    // is taken from the stack here.
    if (UseFamousItem(ask.walletNumber, ask.slot, item, out)) return;
    const auto record = m_world.items.find(item);
    if (record != m_world.items.end() && record->second.renameCard) {
        PushNote(out, "the rename card waits for the new name (390)");
        return;
    }
    const auto food = m_world.pets.foods.find(item);
    if (food != m_world.pets.foods.end() && food->second.devouringEgg) {
        PushNote(out, "the devouring egg opened the devour dialog; it stays until a pet eats it (308)");
        return;
    }
    goods->count -= 1;
    Tessarine::NetPacket_WalletSlotNumber taken(64);
    taken.unitIndex = 0;
    taken.walletNumber = ask.walletNumber;
    taken.slot = static_cast<int>(ask.slot);
    // The new count goes into the packet before the entry is erased; a count of 0 tells the client
    // that the slot is empty.
    taken.stackCount = goods->count;
    if (goods->count == 0) {
        std::vector<WorldGoods>& wallet = m_heroUnit.wallets[ask.walletNumber];
        // The pointer lies in this very vector, so its distance from the first element is the
        // index to erase.
        wallet.erase(wallet.begin() + (goods - wallet.data()));
    }
    d::PushFrame(out, d::SessionFrameOf(taken));

    const auto use = std::find_if(m_world.uses.begin(), m_world.uses.end(),
                                  [item](const WorldItemUse& u) { return u.itemId == item; });
    // An item without an entry in the uses is simply used up, and the 64 above is the whole
    // answer.
    if (use == m_world.uses.end()) return;
    Tessarine::NetPacket_AwardItemsShowTip award(79);
    award.showWhere = 2;
    // The gives are handed out in order, and the first one that finds no free slot ends the loop.
    // The award then lists just what reached the bag. The used stack is already gone at this
    // point, so a slot it freed in the bag can take a give.
    for (const auto& give : use->gives) {
        // Shown once, by the 79 below.
        if (!GiveToBagSaying(give.first, give.second, false, out)) break;
        Tessarine::AwardItemNetDefine shown;
        shown.itemId = give.first;
        shown.count = give.second;
        award.items.push_back(shown);
    }
    if (!award.items.empty()) d::PushFrame(out, d::SessionFrameOf(award));
}

// Gives the hero a new show name against one item from a bag slot. The checks come first; then the
// slot's new count (64) is sent, and the new name (390) after it.
void DevSession::OnRename(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntString ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a rename", out)) return;
    const std::string name = ask.str1.c_str();
    // The length is counted in bytes, not in characters, so a name in a multi-byte encoding
    // reaches the limit with fewer characters.
    if (name.empty() || name.size() > DevWorldLimits::c_MaxName) {
        Refuse(390, "名字长度不符", out);
        return;
    }
    const uint32_t slot = static_cast<uint32_t>(ask.n1);
    // The sign is tested before the cast is used, so a negative slot counts as having no card and
    // is not looked up as a huge number.
    WorldGoods* card = ask.n1 < 0 ? nullptr : HeroGoods(1, slot);
    if (!card || card->count == 0) {
        Refuse(390, "改名卡不存在", out);
        return;
    }
    card->count -= 1;
    Tessarine::NetPacket_WalletSlotNumber taken(64);
    taken.unitIndex = 0;
    taken.walletNumber = 1;
    taken.slot = static_cast<int>(slot);
    taken.stackCount = card->count;
    if (card->count == 0) {
        std::vector<WorldGoods>& wallet = m_heroUnit.wallets[1];
        wallet.erase(wallet.begin() + (card - wallet.data()));
    }
    d::PushFrame(out, d::SessionFrameOf(taken));
    // Only the shown name changes. The role name in m_heroName stays, and the bowl's winner
    // messages use the new name from now on.
    m_showName = name;
    Tessarine::NetPacket_String renamed(390);
    renamed.str1 = name.c_str();
    d::PushFrame(out, d::SessionFrameOf(renamed));
}

// A slot is free when no entry of the bag wallet bears its number; empty slots are not stored.
// Numbers run from 0 to m_bagSlots - 1.
bool DevSession::BagHasRoom() {
    for (uint32_t slot = 0; slot < m_bagSlots; ++slot)
        if (!HeroGoods(1, slot)) return true;
    return false;
}

bool DevSession::GiveToBag(uint32_t item, uint32_t count, std::vector<DevOutput>* out) {
    return GiveToBagSaying(item, count, true, out);
}

// Puts the goods into the lowest free slot as a stack of their own, without adding to a stack of
// the same item. It returns false and changes nothing when no slot is free. With announce off the
// slot is still told, but with a gain of 0, for callers that show the gain in another way.
bool DevSession::GiveToBagSaying(uint32_t item, uint32_t count, bool announce, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    uint32_t slot = 0;
    while (slot < m_bagSlots && HeroGoods(1, slot)) ++slot;
    if (slot >= m_bagSlots) {
        PushNote(out, "the bag is full: item " + std::to_string(item) + " not given");
        return false;
    }
    WorldGoods given;
    given.itemId = item;
    given.slot = slot;
    given.count = count;
    m_heroUnit.wallets[1].push_back(given);
    Tessarine::NetPacket_WalletSlotChanged placed(63);
    placed.unitIndex = 0;
    placed.walletNumber = 1;
    placed.hasGoods = true;
    // The gain has one byte in the packet, so 300 pieces are announced as 255. The slot's real
    // count is sent in full below.
    placed.stackChange = announce ? static_cast<unsigned char>(std::min<uint32_t>(count, 255)) : 0;
    placed.slot = slot;
    placed.goods.itemId = item;
    placed.goods.slot = slot;
    placed.goods.count = count;
    d::PushFrame(out, d::SessionFrameOf(placed));
    return true;
}

// The goods leave the bag (66) and go to the equipment wallet (63) in the
// item's equipment slot, which must be empty.
// Equipment from the bag goes on; what was worn in its place takes the bag
// slot it came from. Both slots are told (63).
void DevSession::PutOn(uint32_t slot, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    WorldGoods* goods = HeroGoods(1, slot);
    if (!goods || goods->count == 0) {
        Refuse(69, "物品不存在", out);
        return;
    }
    const auto record = m_world.items.find(goods->itemId);
    // An item without a record is treated as one for slot 0, and the range test below decides on
    // it.
    const uint32_t equipSlot = record == m_world.items.end() ? 0 : record->second.slot;
    if (equipSlot < c_FirstEquipSlot || equipSlot > c_LastEquipSlot) {
        Refuse(69, "该物品不能装备", out);
        return;
    }
    // Copied before the bag entry is erased, which ends the life of what goods points at.
    WorldGoods worn = *goods;
    worn.slot = equipSlot;
    std::vector<WorldGoods>& bag = m_heroUnit.wallets[1];
    bag.erase(bag.begin() + (goods - bag.data()));
    std::vector<WorldGoods>& equipped = m_heroUnit.wallets[0];
    if (WorldGoods* before = HeroGoods(0, equipSlot)) {
        WorldGoods off = *before;
        // The old piece goes into the slot the new one has just left, so changing equipment works
        // with a full bag.
        off.slot = slot;
        equipped.erase(equipped.begin() + (before - equipped.data()));
        bag.push_back(off);
    }
    equipped.push_back(worn);
    // Both slots are told after both wallets have their final content, so neither frame shows a
    // state in between.
    PushSlot(1, slot, out);
    PushSlot(0, equipSlot, out);
}

// Hatching the egg in a bag slot brings the egg's pet (306); the egg itself
// goes with the use that follows (69).
void DevSession::OnHatch(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a hatch", out)) return;
    const WorldGoods* goods = ask.n1 >= 0 ? HeroGoods(1, static_cast<uint32_t>(ask.n1)) : nullptr;
    // An empty slot and goods that are no egg both end at the end iterator, and so share one
    // refusal.
    const auto egg = goods ? std::find_if(m_world.eggs.begin(), m_world.eggs.end(),
                                          [goods](const WorldEgg& e) { return e.itemId == goods->itemId; })
                           : m_world.eggs.end();
    if (egg == m_world.eggs.end()) {
        Refuse(305, "该宠物蛋不合法！", out);
        return;
    }
    // The egg goes only with the use that follows: a client that hatches it
    // again and again is held to as many pets as a hero may have.
    if (m_pets.size() >= WorldPets::c_MaxPets) {
        Refuse(305, "宠物数量已达上限", out);
        return;
    }
    Tessarine::NetPacket_AddPet pet(306);
    pet.petRecordId = egg->petId;
    pet.level = 1;
    pet.strengthGrowth = 1000;
    pet.intelligenceGrowth = 1000;
    pet.muscleGrowth = 1000;
    pet.petEggRecordId = egg->eggRecordId;
    for (int& dan : pet.danSlots) dan = -1;
    // The session's own record of the pet, with the same values as the packet. A value changed in
    // one has to be changed in the other, or the client and the session hold different pets.
    WorldPet kept;
    kept.record = pet.petRecordId;
    kept.egg = pet.petEggRecordId;
    kept.strength = pet.strengthGrowth;
    kept.intelligence = pet.intelligenceGrowth;
    kept.physique = pet.muscleGrowth;
    m_pets.push_back(kept);
    d::PushFrame(out, d::SessionFrameOf(pet));
}

// Five more bag slots (62); the devserver charges nothing.
void DevSession::OnBackpackAdd(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a bag extension", out)) return;
    const uint32_t c_Step = 5;
    // Only a step of exactly 5 is taken. Slots count from 0, so a bag may have c_MaxSlot + 1 of
    // them, and a step that would pass this is refused whole.
    if (ask.n1 != static_cast<int>(c_Step) || m_bagSlots + c_Step > DevWorldLimits::c_MaxSlot + 1) {
        Refuse(81, "非法开启背包数", out);
        return;
    }
    m_bagSlots += c_Step;
    Tessarine::NetPacket_WalletQuerySlot count(62);
    count.unitIndex = 0;
    count.walletNumber = 1;
    // The packet carries the new total and not the five added: 40 slots become 45, and 45 is sent.
    count.slotCount = static_cast<int>(m_bagSlots);
    d::PushFrame(out, d::SessionFrameOf(count));
}

// ---- the town ----

// Page n of the town's units (48, 49), then 46 with n, or with -1 after the
// last page (also for a page past the end).
void DevSession::OnUnitPage(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a unit page", out)) return;
    const WorldTown& town = CurrentTown();
    const std::vector<bool>& left = TownLeft();
    // A negative page is served as page 0.
    const size_t page = ask.n1 > 0 ? static_cast<size_t>(ask.n1) : 0;
    const size_t first = page * town.pageSize;  // pageSize <= 64: no overflow below 2^31 pages
    size_t sent = 0;
    // Units that have left still count towards the page, so the borders of the pages do not shift
    // between two requests. With a page size of 10, page 2 covers units 20 to 29 and sends nine
    // frames if one of them is gone.
    for (size_t i = first; i < town.units.size() && sent < town.pageSize; ++i, ++sent)
        if (!left[i]) d::PushFrame(out, TownUnitFrame(town.units[i]));
    // With 30 units and a page size of 10, page 2 gives 20 + 10 < 30, which is false: it is the
    // last page, and -1 is sent.
    const bool more = first + town.pageSize < town.units.size();
    Tessarine::NetPacket_Int end(46);
    end.n1 = more ? static_cast<int>(page) : -1;
    d::PushFrame(out, d::SessionFrameOf(end));
    // The first page asked for starts the town's clock. Until then TownStepIn returns -1 and no
    // unit walks.
    if (!m_townShown) {
        m_townShown = true;
        m_nextStepMs = -1;  // the server loop sets the first step time
    }
}

// Looks a single unit up by its id, not by its position, and sends it as a page would. A unit that
// has left is passed over like an unknown one, and the client gets no frame.
void DevSession::OnQueryUnit(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a unit query", out)) return;
    const std::vector<WorldTownUnit>& units = CurrentTown().units;
    const std::vector<bool>& left = TownLeft();
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i].unitId != static_cast<uint32_t>(ask.n1) || left[i]) continue;
        d::PushFrame(out, TownUnitFrame(units[i]));
        return;
    }
    PushNote(out, "unit " + std::to_string(static_cast<uint32_t>(ask.n1)) + " is not in the town");
}

// The hero's walks are recorded, not checked against the map.
void DevSession::OnHeroMove(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Client_MoveTo ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a hero walk", out)) return;
    m_heroX = ask.x;
    m_heroY = ask.y;
    PushNote(out, "the hero walks to (" + std::to_string(ask.x) + ", " + std::to_string(ask.y) + ")");
}

// Tells the server loop in how many milliseconds Step has something to do: 0 means now, and -1
// that nothing is planned. It is the smallest of the answers that are not negative, so -1 from the
// battle, 300 from the town and 120 from the arena make 120.
int64_t DevSession::NextStepIn(int64_t nowMs) const {
    const int64_t town = TownStepIn(nowMs);
    int64_t due = m_battle.NextStepIn(nowMs);
    for (const int64_t other :
         {town, m_worldBoss.NextStepIn(nowMs), m_arena.NextStepIn(nowMs), TreasureStepIn(nowMs), GuildStepIn(nowMs),
          FamousStepIn(nowMs), TimedStepIn(nowMs), LoginStepIn(nowMs)})
        if (other >= 0 && (due < 0 || other < due)) due = other;
    return due;
}

// The town needs steps only after it was shown and while a unit that is still there has a route or
// a time to leave. When the last such unit is gone this returns -1 and the town rests.
int64_t DevSession::TownStepIn(int64_t nowMs) const {
    if (!m_townShown) return -1;
    bool walking = false;
    const WorldTown& town = CurrentTown();
    const std::vector<bool>& left = TownLeft();
    for (size_t i = 0; i < town.units.size(); ++i) {
        const WorldTownUnit& u = town.units[i];
        if (!left[i] && (!u.route.empty() || u.leaveAfter != 0)) walking = true;
    }
    if (!walking) return -1;
    if (m_nextStepMs < 0) return 0;
    return m_nextStepMs > nowMs ? m_nextStepMs - nowMs : 0;
}

// Does what has become due. The fights and timed parts are called each time and check the clock
// themselves; the town comes last and moves only when its own period is over. Frames for the
// client are appended to out as with a request.
void DevSession::Step(int64_t nowMs, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    const size_t told = out->size();
    m_battle.Step(nowMs, out);
    m_worldBoss.Step(nowMs, out);
    m_arena.Step(nowMs, out);
    StepTreasure(nowMs, out);
    StepGuild(nowMs, out);
    if (m_hero) EndDueVisits(nowMs, out);
    StepTimed(nowMs, out);  // the online award's countdown
    StepLogin(nowMs, out);  // the login values at a town entry
    // A step that told nothing changed nothing the sum is made of (a visit
    // that ended may have recruited a person); the loop steps every round.
    if (out->size() != told) TellCombat(out);
    if (TownStepIn(nowMs) != 0) return;
    const WorldTown& town = CurrentTown();
    std::vector<bool>& left = TownLeft();
    std::vector<size_t>& routeAt = TownRouteAt();
    // The first call only starts the schedule.
    if (m_nextStepMs < 0) {
        m_nextStepMs = nowMs + town.periodMs;
        return;
    }
    // Counted from now and not from the time the step was due, so a late call does not make the
    // missed steps follow in a burst.
    m_nextStepMs = nowMs + town.periodMs;
    ++m_steps;
    for (size_t i = 0; i < town.units.size(); ++i) {
        const WorldTownUnit& u = town.units[i];
        if (left[i]) continue;
        // leaveAfter counts town steps. The first due call only set the schedule, so a unit with
        // leaveAfter 3 goes on the third step after it, and it takes no walk on that step.
        if (u.leaveAfter != 0 && m_steps >= u.leaveAfter) {
            left[i] = true;
            Tessarine::NetPacket_Int gone(47);
            gone.n1 = static_cast<int>(u.unitId);
            d::PushFrame(out, d::SessionFrameOf(gone));
            continue;
        }
        if (u.route.empty()) continue;
        const std::pair<int32_t, int32_t>& to = u.route[routeAt[i]];
        // The route is a circle: with three points the index runs 0, 1, 2 and back to 0. The
        // modulo needs a route that is not empty, which the test above sees to.
        routeAt[i] = (routeAt[i] + 1) % u.route.size();
        Tessarine::NetPacket_Server_MoveTo walk(107);
        walk.unitId = u.unitId;
        walk.x = to.first;
        walk.y = to.second;
        d::PushFrame(out, d::SessionFrameOf(walk));
    }
}

// ---- the stage battle ----

void DevSession::OnBattle(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntInt pair(0);
    Tessarine::NetPacket_Int one(0);
    Tessarine::NetPacket_Null none(0);
    // The id decides which packet the frame is read as, and just that one of the three is filled.
    // pair may be used only for 82 and 260, and one only for 296.
    const bool read = id == 82 || id == 260   ? d::ReadPacket(frame, length, &pair)
                      : id == 296             ? d::ReadPacket(frame, length, &one)
                      : id == 276             ? true  // the battle reads the hits itself
                                              : d::ReadPacket(frame, length, &none);
    if (!read || !NeedsHero("a battle request", out)) return;
    // The order of these tests decides who gets a request, since the same ids serve each kind of
    // fight. A running arena fight or duel takes them first, then come the duel's gate, the world
    // boss's gate and scene, and at last the stage battle.
    if (m_arena.InFight()) {
        OnArenaFight(id, frame, length, out);
        return;
    }
    if (id == 82 && m_arena.IsDuelGate(static_cast<uint32_t>(pair.n1))) {
        if (m_battle.InBattle() || m_worldBoss.InScene())
            PushNote(out, "duel asked for during a battle: ignored");
        else
            m_arena.OnDuelTalk(out);
        return;
    }
    const bool gate = id == 82 && m_worldBoss.IsGate(static_cast<uint32_t>(pair.n1));
    if (gate || id == 215) {
        if (m_battle.InBattle()) {
            PushNote(out, "world boss entry during a stage battle: ignored");
            return;
        }
        if (gate)
            m_worldBoss.OnTalk(out);
        else
            m_worldBoss.OnEnterAsk(out);
        return;
    }
    // Leaving, hitting and reviving mean the boss while the hero stands in its scene. Of the other
    // ids, 82 and 260 are turned away below, so that no stage battle starts there.
    if (m_worldBoss.InScene() && (id == 262 || id == 276 || id == 279)) {
        if (id == 262) {
            m_heroX = m_world.worldBoss.townX;
            m_heroY = m_world.worldBoss.townY;
            m_worldBoss.OnLeave(out);
        } else if (id == 276) {
            m_worldBoss.OnAttack(frame, length, out);
        } else {
            m_worldBoss.OnRevive(out);
        }
        return;
    }
    if (m_worldBoss.InScene() && (id == 82 || id == 260)) {
        PushNote(out, "stage battle request in the boss scene: ignored");
        return;
    }
    // The cases that may bring a win leave with break and reach RecordWin at the end; the others
    // return directly. A new case that can finish a battle has to break too.
    switch (id) {
        case 82: {
            const uint32_t unit = static_cast<uint32_t>(pair.n1);
            // A gate unit of 0 means that the world has no stage gate. A talk goes to the gate
            // first, then to the missions' talk goals, and to the battle when neither knows the
            // unit.
            if (m_world.battle.gateUnit != 0 && unit == m_world.battle.gateUnit)
                EnterStage(82, m_world.battle.gateLevel, out);
            else if (!OnTalkGoal(unit, out))
                m_battle.OnTalk(unit, out);
            return;
        }
        case 260:
            // A 1 in n2 enters the level as a new attempt, with the conditions and costs of
            // EnterStage. Other values go to the battle itself, without costs.
            if (pair.n2 == 1)
                EnterStage(260, static_cast<uint32_t>(pair.n1), out);
            else
                m_battle.OnEnter(static_cast<uint32_t>(pair.n1), static_cast<uint32_t>(pair.n2), out);
            break;
        case 262: {
            // Asked before OnLeave below ends the battle. A leave request outside a battle does
            // not move the hero.
            if (m_battle.InBattle()) {
                // Back in the town at the battle's return point.
                m_heroX = m_world.battle.townX;
                m_heroY = m_world.battle.townY;
            }
            Settle(m_battle.OnLeave(out), out);
            return;
        }
        case 275:
            m_battle.OnXPSkill(out);
            return;
        case 276:
            m_battle.OnAttack(frame, length, out);
            break;
        case 277:
            m_battle.OnXPAttack(out);
            break;
        case 279:
            m_battle.OnRevive(out);
            return;
        case 280:
            m_battle.OnPotion(out);
            return;
        case 295:
            m_battle.OnReady(out);
            return;
        default:
            m_battle.OnArea(static_cast<uint32_t>(one.n1), out);
            return;
    }
    RecordWin(out);
}

// Serves the battle ids while an arena fight or a duel runs. Those with no meaning there, such as
// reviving (279) or a potion (280), are noted and change nothing.
void DevSession::OnArenaFight(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    switch (id) {
        case 262:
            // Back where the hero stood before the fight.
            m_arena.OnLeave(m_heroX, m_heroY, out);
            return;
        case 275:
            m_arena.OnXPSkill(out);
            return;
        case 276:
            m_arena.OnAttack(frame, length, out);
            return;
        case 277:
            m_arena.OnXPAttack(out);
            return;
        case 295:
            m_arena.OnReady(out);
            return;
        default:
            PushNote(out, "request " + std::to_string(id) + " during an arena fight or a duel: ignored");
            return;
    }
}

// Starts a stage after checking the level, the hero's level, the stage before it, copper and
// stamina. The first failed check is the one told. Nothing is paid and no counter is reset until
// all of them have passed.
void DevSession::EnterStage(unsigned short id, uint32_t levelId, std::vector<DevOutput>* out) {
    if (m_battle.InBattle()) {
        m_battle.OnEnter(levelId, 1, out);  // noted and ignored
        return;
    }
    const WorldBattleLevel* level = m_world.battle.FindLevel(levelId);
    const char* refusal = nullptr;
    // The missing level has to be tested first, because the checks after it read through the
    // pointer. If the level before must have grade 2 and was won with 1, the hero is turned away.
    if (!level)
        refusal = "未找到相应关卡数据";
    else if (m_heroLevel < level->minLevel)
        refusal = "等级不足";
    else if (level->pre != 0 && GradeOf(level->pre) < level->preGrade)
        refusal = "前置关卡尚未通关";
    else if (m_copper < level->costCoin)
        refusal = "铜币不足";
    else if (m_stamina < level->costStamina)
        refusal = "体力不足";
    if (refusal) {
        PushNote(out, "level " + std::to_string(levelId) + ": " + refusal);
        Refuse(id, refusal, out);
        return;
    }
    if (level->costCoin != 0) {
        // The check above made sure the copper covers the cost, so the unsigned value cannot wrap.
        // The same holds for the stamina.
        m_copper -= level->costCoin;
        SendValue(0, m_copper, out);
    }
    if (level->costStamina != 0) {
        m_stamina -= level->costStamina;
        SendValue(c_StaminaKind, m_stamina, out);
    }
    // Both kinds of chest, free and paid, are closed again for the new stage, and their counts and
    // prices start over.
    for (int kind = 0; kind < 2; ++kind) {
        m_chestsTaken[kind] = 0;
        for (bool& opened : m_chestOpened[kind]) opened = false;
    }
    // Lets RecordWin count the win of this stage, once.
    m_winRecorded = false;
    m_battle.OnEnter(levelId, 1, out, GradeOf(levelId));
}

// The best grade reached in a level, or 0 for one not won yet. RecordWin stores at least 1, so a
// win cannot be taken for a level that was not won.
uint32_t DevSession::GradeOf(uint32_t level) const {
    const auto it = m_grades.find(level);
    return it == m_grades.end() ? 0 : it->second;
}

// Called after each stage request that may have ended the battle. It acts only in the won phase
// and once per entry: m_winRecorded stays set until EnterStage clears it, so further hits after
// the win do not count it again.
void DevSession::RecordWin(std::vector<DevOutput>* out) {
    const WorldBattleLevel* level = m_battle.Level();
    if (m_winRecorded || m_battle.GetPhase() != DevBattle::kWon || !level) return;
    m_winRecorded = true;
    // the game activities: a battle activity's win may finish an entered one
    const bool activityBattle = m_activityUnit != 0 && m_battle.InstanceId() == m_activityInstance;
    // On true the win belonged to the tower or battle activities, and it then neither sets a stage
    // grade nor counts for the day's stages.
    if (TowerWon(out)) return;  // the tower and battle activities
    if (activityBattle) FinishEnteredActivity(out);  // the game activities
    uint32_t& grade = m_grades[level->levelId];
    // A worse result does not lower the grade: 3 stays 3 after a win with 2. A level with an
    // evaluation of 0 still counts as 1.
    grade = std::max(grade, std::max<uint32_t>(level->evaluation, 1));
    CountDay(c_StageActiveType, c_StageDailyIndex, out);
}

// Pays out the stage after the hero has left it. was is the phase OnLeave returned, and a battle
// left in any phase but won or lost gives nothing. The level is still read from m_battle at this
// point.
void DevSession::Settle(DevBattle::Phase was, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    const WorldBattleLevel* level = m_battle.Level();
    if ((was != DevBattle::kWon && was != DevBattle::kLost) || !level) return;
    Tessarine::NetPacket_BattleAward award(118);
    award.kind = Tessarine::NetPacket_BattleAward::c_KindBattleResult;
    if (was == DevBattle::kLost) {
        // A copper of -1 marks the lost battle, so that it differs from a won one that gives 0.
        award.copper = -1;
        d::PushFrame(out, d::SessionFrameOf(award));
        return;
    }
    // Added in 64 bits and then cut to c_MaxValue, so the sum cannot wrap around to a small
    // number.
    m_copper = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_copper) + level->copper, c_MaxValue));
    if (level->copper != 0) SendValue(0, m_copper, out);
    award.copper = static_cast<int>(level->copper);
    award.experience = static_cast<int>(level->exp);
    GainHeroExp(level->exp, out);
    for (const WorldItemCount& drop : level->drops) {
        // The first drop without a free slot ends the giving. The award frame after the loop lists
        // what was really put in the bag.
        if (!GiveToBag(drop.itemId, drop.count, out)) break;
        Tessarine::NetPacket_BattleAward::Item item;
        item.itemId = drop.itemId;
        item.count = drop.count;
        award.items.push_back(item);
    }
    d::PushFrame(out, d::SessionFrameOf(award));
}

// Adds experience and raises the level as often as it suffices. m_home.exp holds only what was
// gained within the current level. Take a table of 4 rows with 100 for level 1 and 250 for level
// 2: a hero of level 1 with 80 who gains 300 has 380, pays 100, then 250, and ends at level 3 with
// 30.
void DevSession::GainHeroExp(uint32_t gain, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    if (gain == 0) return;
    uint32_t& exp = m_home.exp;
    exp = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(exp) + gain, c_MaxValue));
    const std::vector<uint32_t>& table = m_world.heroLevelExp;
    bool rose = false;
    // Leaving level L takes the experience of L's row; a level the table
    // does not price (or prices at 0), and its last one, are not left.
    while (m_heroLevel + 1 < table.size() && table[m_heroLevel] != 0 && exp >= table[m_heroLevel]) {
        exp -= table[m_heroLevel];
        ++m_heroLevel;
        rose = true;
    }
    // One frame with the final level is sent however many levels were gained, and it goes before
    // the experience, which already counts within the new level.
    if (rose) {
        Tessarine::NetPacket_IntInt level(115);
        level.n1 = 0;
        level.n2 = static_cast<int>(m_heroLevel);
        d::PushFrame(out, d::SessionFrameOf(level));
    }
    Tessarine::NetPacket_IntInt experience(116);
    experience.n1 = 0;
    experience.n2 = static_cast<int>(exp);
    d::PushFrame(out, d::SessionFrameOf(experience));
}

// The devserver's own prices and allowances decide; the client's price only
// tells a paid chest (not 0) from a free one.
void DevSession::OnChest(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a chest (287)", out)) return;
    const WorldBattleLevel* level = m_battle.Level();
    // The chest belongs to a won stage if there is one, and otherwise to a won arena fight. This
    // flag picks the chest set, the allowance and the prices below.
    const bool stage = m_battle.GetPhase() == DevBattle::kWon && level;
    if (!stage && !m_arena.ArenaWon()) {
        Refuse(287, "战斗尚未胜利", out);
        return;
    }
    // Arena fights do not come through EnterStage, which closes the chests for a stage. The
    // instance number shows whether the counts still belong to an earlier fight.
    if (!stage && m_chestInstance != m_arena.InstanceId()) {
        // The first chest of this arena fight.
        m_chestInstance = m_arena.InstanceId();
        for (int k = 0; k < 2; ++k) {
            m_chestsTaken[k] = 0;
            for (bool& opened : m_chestOpened[k]) opened = false;
        }
    }
    const int kind = ask.n2 != 0 ? 1 : 0;
    const WorldBattleChests& chests = stage ? level->chests : m_world.arena.chests;
    const std::vector<WorldItemCount>& set = kind ? chests.goldSet : chests.normalSet;
    // An arena fight gives one chest of each kind.
    const uint32_t extra = !stage || !chests.addTimes           ? 0
                           : kind                               ? chests.paidExtra
                           : m_heroLevel >= chests.freeAddLevel ? chests.freeAdd
                                                                : 0;
    // One chest of each kind, plus the extras. With paidExtra 2 a stage gives three paid chests;
    // with freeAdd 1 it gives two free ones, once the hero has reached freeAddLevel.
    const uint32_t allowance = 1 + extra;
    const uint32_t taken = m_chestsTaken[kind];
    // In a stage the price goes by how many paid chests were taken before this one, in the arena
    // by the hero's rank. Free chests cost nothing.
    const uint32_t gold = !kind ? 0 : stage ? chests.GoldPrice(taken) : m_world.arena.ChestPrice(m_arena.Rank());
    const uint32_t copper = kind && stage ? chests.CopperPrice(taken) : 0;
    // The chest's content: the set's entries in turn.
    const WorldItemCount* content = set.empty() ? nullptr : &set[taken % set.size()];
    const char* refusal = nullptr;
    // The index comes first, as the next check uses it to read m_chestOpened. Payment follows only
    // when the whole chain has passed, room in the bag included.
    if (ask.n1 < 0 || ask.n1 >= c_ChestsPerKind)
        refusal = "宝箱不存在";
    else if (m_chestOpened[kind][ask.n1])
        refusal = "宝箱已开启";
    else if (taken >= allowance)
        refusal = "开启次数已用完";
    else if (set.empty())
        refusal = "宝箱中没有物品！";
    else if (m_gold < gold)
        refusal = "元宝不足";
    else if (m_copper < copper)
        refusal = "铜币不足";
    else if (!BagTakesAll(RewardItems(1, std::make_pair(content->itemId, content->count))))
        refusal = "背包已满";
    if (refusal) {
        PushNote(out,
                 std::string(kind ? "paid" : "free") + " chest " + std::to_string(ask.n1) + ": " + refusal);
        Refuse(287, refusal, out);
        return;
    }
    if (gold != 0) {
        m_gold -= gold;
        SendValue(1, m_gold, out);
    }
    if (copper != 0) {
        m_copper -= copper;
        SendValue(0, m_copper, out);
    }
    // Stacked where the bag holds the item already, and quietly: the chest's
    // answer (287) is what shows the gain, a slot's own gain would show it twice.
    PutInBag(content->itemId, content->count, out, false);
    m_chestOpened[kind][ask.n1] = true;
    // Raised after the price and the content were taken from the old count. The next chest then
    // goes by the new one, and the answer tells it as the number opened.
    m_chestsTaken[kind] = taken + 1;
    Tessarine::NetPacket_ResultAward award(287);
    award.itemId = content->itemId;
    award.itemCount = content->count;
    award.chestKind = static_cast<unsigned int>(kind);
    award.chestIndex = static_cast<unsigned int>(ask.n1);
    award.openedCount = m_chestsTaken[kind];
    d::PushFrame(out, d::SessionFrameOf(award));
}

// Opens the treasure box of a box level and gives its items. The box level has no battle: opening
// it is what passes it.
void DevSession::OnOpenBox(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a treasure box (270)", out)) return;
    const uint32_t levelId = static_cast<uint32_t>(ask.n1);
    const WorldBattleBox* box = m_world.battle.FindBox(levelId);
    if (!box) {
        Refuse(270, "宝箱关卡配置错误", out);
        return;
    }
    // An entry in the grades means the box was opened before, so its content is given once.
    if (m_grades.count(levelId)) {
        Refuse(270, "关卡已通关", out);
        return;
    }
    // With grade 1 the box level counts as passed, also for a stage that names it as the level
    // before it. Packet 112 tells the client the same.
    m_grades[levelId] = 1;
    Tessarine::NetPacket_IntInt schedule(112);
    schedule.n1 = static_cast<int>(levelId);
    schedule.n2 = 1;
    d::PushFrame(out, d::SessionFrameOf(schedule));
    Tessarine::NetPacket_BattleAward award(118);
    award.kind = Tessarine::NetPacket_BattleAward::c_KindChestAward;
    for (const WorldItemCount& content : box->items) {
        if (!GiveToBag(content.itemId, content.count, out)) break;
        Tessarine::NetPacket_BattleAward::Item item;
        item.itemId = content.itemId;
        item.count = content.count;
        award.items.push_back(item);
    }
    d::PushFrame(out, d::SessionFrameOf(award));
}

// Takes at most what is there: paying 80 from 50 leaves 0 and does not wrap. A caller that must
// not give credit has to compare the price itself first.
void DevSession::PayGold(uint32_t gold, std::vector<DevOutput>* out) {
    m_gold -= std::min(m_gold, gold);
    SendValue(1, m_gold, out);
}

// The sum is made in 64 bits and held at c_MaxValue. The new total is sent, not the gain.
void DevSession::GainCopper(uint32_t copper, std::vector<DevOutput>* out) {
    m_copper = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_copper) + copper, c_MaxValue));
    SendValue(0, m_copper, out);
}

// ---- the arena and the duel ----

void DevSession::OnArena(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int one(0);
    Tessarine::NetPacket_IntInt pair(0);
    Tessarine::NetPacket_3String three(0);
    Tessarine::NetPacket_Null none(0);
    const bool withInt = id == 141 || id == 147 || id == 157 || id == 388;
    // As in OnBattle the id picks the packet to read, and only that packet holds values: one for
    // the four ids above, pair for 394. The frame must parse even where its content is not used.
    const bool read = withInt      ? d::ReadPacket(frame, length, &one)
                      : id == 394  ? d::ReadPacket(frame, length, &pair)
                      : id == 148  ? d::ReadPacket(frame, length, &three)
                                   : d::ReadPacket(frame, length, &none);
    if (!read) return;
    // The leaders are asked for on the way into every town.
    if (id == 148 && !m_world.arena.Present()) return;
    if (!NeedsHero("an arena request", out)) return;
    switch (id) {
        case 139:
            m_arena.OnRecordAsk(out);
            return;
        case 140:
            m_arena.OnOpponentsAsk(out);
            return;
        case 141:
            // An arena fight cannot begin during a stage battle or in the boss scene; OnBattle
            // relies on one fight at a time when it shares out the requests.
            if (m_battle.InBattle() || m_worldBoss.InScene()) {
                PushNote(out, "arena challenge during a battle: ignored");
                return;
            }
            m_arena.OnChallenge(one.n1, out);
            return;
        case 142:
            m_arena.OnResetCooldown(out);
            return;
        case 143:
            m_arena.OnAddChallenge(out);
            return;
        case 144:
            m_arena.OnHistoryAsk(out);
            return;
        case 146:
            m_arena.OnTopListAsk(out);
            return;
        case 147:
            m_arena.OnTakeAward(one.n1, out);
            return;
        case 148:
            m_arena.OnLeadersAsk(out);
            return;
        case 157:
            m_arena.OnGeneralTopList(one.n1, out);
            return;
        case 271:
            m_arena.OnSurrender(out);
            return;
        case 387:
            m_arena.OnPetRanking(out);
            return;
        case 388:
            m_arena.OnRanking(one.n1, out);
            return;
        // Of the ids Serve sends here only 394 is left, and that is the one for which pair was
        // read.
        default:
            m_arena.OnDuelPosition(pair.n1, pair.n2, out);
            return;
    }
}

// Tells the client the new total of one of the hero's values. Kind 0 is copper and 1 is gold, as
// the callers here use them. The value is capped before it is cast, in case a larger one is passed
// in.
void DevSession::SendValue(int kind, uint32_t value, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntInt single(113);
    single.n1 = kind;
    single.n2 = static_cast<int>(std::min<uint32_t>(value, c_MaxValue));
    d::PushFrame(out, d::SessionFrameOf(single));
}

void DevSession::OnWorldBossEntered(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    Tessarine::NetPacket_Int entered(0);
    if (!devsession_detail::ReadPacket(frame, length, &entered) || !NeedsHero("boss scene entered (268)", out))
        return;
    m_worldBoss.OnEntered(out);
}

// ---- skills: DevSessionSkills.cpp ----

// ---- the newbie activity ----

void DevSession::OnNewbieReturnCharge(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("treasure bowl try (330)", out)) return;
    const uint32_t t = static_cast<uint32_t>(ask.n1);
    // The tries have to come in order: the client names the next one, counted from 0, which must
    // equal the number already made. A request sent twice is therefore refused the second time. A
    // negative number becomes a very large one through the cast and does not match.
    if (t != m_newbieCharge || t >= c_NewbieTries) {
        PushNote(out, "treasure bowl try " + std::to_string(ask.n1) + " refused: the next try is " +
                             std::to_string(m_newbieCharge));
        return;
    }
    const uint32_t won = BowlWinnings(t);
    ++m_newbieCharge;
    Tessarine::NetPacket_IntInt reply(330);
    // The reply carries the count after this try. The first try asks with 0 and gets back 1 and
    // 188.
    reply.n1 = static_cast<int>(m_newbieCharge);
    reply.n2 = static_cast<int>(won);
    d::PushFrame(out, d::SessionFrameOf(reply));
    // Everyone hears of a win, the winner too.
    m_bowlWinners.emplace_back(m_showName, won);
    // The list keeps the latest winners: once it is longer than c_MaxBowlWinners the oldest, at
    // the front, is dropped.
    if (m_bowlWinners.size() > c_MaxBowlWinners) m_bowlWinners.erase(m_bowlWinners.begin());
    Tessarine::NetPacket_IntString winner(334);
    winner.n1 = static_cast<int>(won);
    winner.str1 = m_showName.c_str();
    d::PushFrame(out, d::SessionFrameOf(winner));
}

void DevSession::OnNewbieBuyGoods(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("newbie shop purchase (331)", out)) return;
    // Goods number 0 is not valid, and the upper bound keeps the shift below within the bits set
    // aside for goods.
    if (ask.n1 < 1 || static_cast<uint32_t>(ask.n1) >= c_NewbieGoodsBits) {
        PushNote(out, "newbie shop goods " + std::to_string(ask.n1) + " refused: no such goods");
        return;
    }
    // Each goods has one bit, and the reply sends the whole set. After goods 1 and 3 it is 2 | 8,
    // which is 10. Buying again sets the same bit and gets the same answer.
    const uint32_t bit = 1u << static_cast<uint32_t>(ask.n1);
    if (m_newbieGoods & bit) PushNote(out, "newbie shop goods " + std::to_string(ask.n1) + " already bought");
    m_newbieGoods |= bit;
    Tessarine::NetPacket_Int reply(331);
    reply.n1 = static_cast<int>(m_newbieGoods);
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// Tells the state of the treasure bowl in two frames: the seconds left (332), then the winners so
// far as one line of text (333).
void DevSession::OnNewbieQueryReward(std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    if (!NeedsHero("treasure bowl state (333)", out)) return;
    Tessarine::NetPacket_Int secs(332);
    secs.n1 = c_NewbieSecondsLeft;
    d::PushFrame(out, d::SessionFrameOf(secs));
    std::string list;
    for (const auto& winner : m_bowlWinners) {
        // A name cannot break the list apart.
        std::string name = winner.first;
        for (char& ch : name)
            if (ch == ',' || ch == ';') ch = ' ';
        // Entries are joined with semicolons, and name and amount with a comma. The two winners
        // the session starts with give "逍遥客,688;紫霞,188". This is why those two characters in a
        // name were turned into spaces.
        list += (list.empty() ? "" : ";") + name + "," + std::to_string(winner.second);
    }
    Tessarine::NetPacket_String records(333);
    records.str1 = list.c_str();
    d::PushFrame(out, d::SessionFrameOf(records));
}

// Reads the six sets of tables, each with its own flag, so that one set that fails does not keep
// the others from being used. The error text serves only the calls; it is local and gone at the
// end.
void DevSessionTables::Load(const DevWorld& world) {
    std::string error;
    rewardsRead = LoadWorldRewards(world, &rewards, &error);
    activeRead = LoadActiveTables(world, &active, &error);
    towerRead = LoadTowerTables(world, &tower, &error);
    activityRead = LoadActivityTables(world, &activity, &error);
    timedRead = LoadTimedTables(world, &timed, &error);
    loginRewardsRead = LoadLoginRewardTables(world, &loginRewards, &error);
}

// Gives the session only the sets that were read. For a set that failed its setter is not called,
// and the session stays as it was in that part.
void DevSessionTables::HandTo(DevSession& session) const {
    if (rewardsRead) session.SetRewardTables(rewards);
    if (activeRead) session.SetActiveTables(active);
    if (towerRead) session.SetTowerTables(tower);
    if (activityRead) session.SetActivityTables(activity);
    if (timedRead) session.SetTimedTables(timed);
    if (loginRewardsRead) session.SetLoginRewardTables(loginRewards);
}

}  // namespace devserver
