#pragma once
// Role creation: a carousel of the three professions (a figure of three
// animated parts per profession, its description, name picture and three
// ratings), the standing figure of the chosen one, a name field with a random
// name, and the create button that sends packet 39 and waits for the server.
// The server answers with the hero (the game goes on to the map) or with a
// failed result of operation 7, which re-enables the button.

#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "map/ActionShape.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonScene.h"

namespace cocos2d {
class CCTouch;
}

namespace Tessarine {

class CTTFLabel;
class RoleCreationUnitCtl;
struct ProfessionEvaluate;

// One profession's page of the carousel: the figure node the layout gives for
// it, and the entrance, exit and floating of the figure's three parts.
class ProfLayerUnit : public CommonLayer {
public:
    static constexpr int kPartCount = 3;
    // Distance and time of the figure's exit slide.
    static constexpr float kExitDistance = 200.0f;
    static constexpr float kExitSeconds = 0.1f;
    // The floating parts bob this far each way, this long each way.
    static constexpr float kFloatDistance = 10.0f;
    static constexpr float kFloatSeconds = 1.0f;

    ProfLayerUnit();
    ~ProfLayerUnit() override;

    // Autoreleased; null when the profession has no usable record.
    static ProfLayerUnit* create(ProfessionClassify profession);
    // Reads the profession's record: description (a default when empty),
    // animation file; false without a record or without its image.
    bool initWithProf(ProfessionClassify profession);

    // Takes node as the figure (the previous one is removed): anchored and
    // placed at (0, 0), with the places of its parts 1, 2, 3 recorded.
    void setRoleSprite(cocos2d::CCNode* node);
    // Shows the figure and plays the parts' entrance.
    void Enter();
    // Slides the figure out (right when toNext), hides it and puts it back.
    void Exit(bool toNext);
    // The parts bob up and down until stopFloat.
    void playFloat();
    // Stops the parts and puts them back at their recorded places.
    void stopFloat();

    ProfessionClassify getProfession() const { return m_eProfession; }
    cocos2d::CCNode* getRoleSprite() const { return m_pRoleSprite; }
    const kdx_singlebyte::XString& getDescription() const { return m_strDescription; }
    const kdx_singlebyte::XString& getActionFile() const { return m_strActionFile; }
    // The part (1, 2 or 3) of the figure, or null.
    cocos2d::CCNode* getPart(int part) const;
    // Where the part was when the figure was taken.
    cocos2d::CCPoint getPartPosition(int part) const;

protected:
    ProfessionClassify m_eProfession;
    cocos2d::CCNode* m_pRoleSprite;  // a child; no reference of its own
    kdx_singlebyte::XString m_strDescription;
    kdx_singlebyte::XString m_strActionFile;
    cocos2d::CCPoint m_PartPositions[kPartCount];
};

class RoleCreationLayer : public CommonLayer, public CTextFieldDelegate {
public:
    // Layout tags.
    static constexpr int kTagProfParent = 3004;
    static constexpr int kTagProfDesc = 3005;
    static constexpr int kTagNameField = 3018;
    static constexpr int kTagRandomName = 3020;
    static constexpr int kTagCreate = 3021;
    static constexpr int kTagFigureAnchor = 3026;
    static constexpr int kTagFigure = 3027;
    static constexpr int kTagProfNodeBase = 3100;  // + profession
    static constexpr int kTagProfIconBase = 3150;  // + profession
    static constexpr int kTagChooseMarker = 3154;
    static constexpr int kTagNamePictureBase = 4000;  // + profession
    static constexpr int kTagRatingBase = 5000;       // + 1, 2, 3
    static constexpr int kFigureZOrder = 100;
    // The create button waits this long for the server before it comes back.
    static constexpr int kCreateWaitActionTag = 10002;
    static constexpr float kCreateWaitSeconds = 10.0f;
    static constexpr float kFigureFadeSeconds = 1.5f;
    static constexpr float kFigureScale = 1.2f;
    static constexpr float kRatingMax = 5.0f;
    // Drags, drag ends, the back key and the children's touches.
    static constexpr unsigned int kTouchFlags = 0x60000E0Cu | 0x100000u;

    static const char* const kLayoutPath;
    static const char* const kNameFile;
    // What a name may not contain: blanks, then the printable characters the
    // refusal lists.
    static const char* const c_pszInvalidCharOfName;

    // The outcome of the name check, first failure first.
    enum NameCheck {
        kNameAccepted = 0,
        kNameEmpty,
        kNameInvalidChar,
        kNameForbiddenWord,
    };

    RoleCreationLayer();
    ~RoleCreationLayer() override;

    // Builds the screen on its layout (see the steps in the source); false at
    // the first missing part.
    bool initialize();

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // 3020: a new random name; 3021: create.
    void btnCallback(cocos2d::CCObject* sender);
    void scrollLeftCallback(cocos2d::CCObject* sender);
    void scrollRightCallback(cocos2d::CCObject* sender);
    // A profession icon was tapped: turn one step towards it.
    void onUnitCtrlClicked(cocos2d::CCObject* icon);
    // The server refused the creation: the create button comes back at once.
    void OnCreateFailReturn();
    void EnableEnterBt();

    // ---- the name field ----
    void onTextTooLong() override;
    void onTextInput() override {}
    void onInsertCharacter() override {}

    void keyBackClicked() override;
    // Drags turn the carousel; the back key leaves.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int type,
                                      cocos2d::CCTouch* touch) override;

    // Turns one step to the next (or previous) profession.
    void chgProfScroll(bool toNext);
    // A random name for the chosen profession.
    kdx_singlebyte::XString getNewName();
    // Puts a random name into the name field.
    void randNewName();
    // Checks the typed name; a failure shows its box. True stores the name.
    bool canCreateRole();
    // Replaces the standing figure by one of the animation file, fading in.
    void setProfAnimation(const char* file, float fadeSeconds);

    // ---- pure helpers ----
    // The word of a space-separated list that randomValue picks (modulo the
    // number of words), trimmed; empty for an empty list.
    static kdx_singlebyte::XString PickNameWord(const kdx_singlebyte::XString& list, int randomValue);
    // The name checks in order; placeholder may be null.
    static NameCheck CheckRoleName(const char* name, const char* placeholder,
                                   const std::vector<kdx_singlebyte::XString>& forbiddenWords);
    // The message of a failed check, translated; empty for an accepted name.
    static kdx_singlebyte::XString NameCheckMessage(NameCheck check);
    // The rating bar percentages of a profession's evaluation row.
    static float RatingPercent(int value);
    // The evaluation row of a profession: row n of the list for profession n,
    // the last row beyond the list; null without a list.
    static const ProfessionEvaluate* RatingRow(unsigned int profession);

    // ---- state ----
    unsigned int getProfession() const { return m_uProfession; }
    const kdx_singlebyte::XString& getAcceptedName() const { return m_strName; }
    bool isAnimating() const { return m_bAnimating; }
    ProfLayerUnit* getProfUnit(unsigned int profession) const;
    // The standing figure's node (tag 3027), or null.
    cocos2d::CCNode* getStandingFigure();
    ActionShape* getRoleShape() const { return m_pRoleShape.get(); }

protected:
    // The target page's entrance is over: the description shows, the page floats.
    void onTargetPageShown();
    void onTurnEnd();
    // The create button's wait ran out.
    void onCreateWaitOver();
    void refreshChooseMarker();
    void refreshNamePictures();
    void refreshRatings();
    void showMessage(const char* text, bool autoPress);
    cocos2d::CCNode* findPart(int tag);
    // A word of the named list of the name document, or the default name.
    kdx_singlebyte::XString pickFromList(const char* element);

    unsigned int m_uProfession;
    kdx_singlebyte::XString m_strName;
    kdx_singlebyte::XmlParse m_xmlName;
    CTTFLabel* m_pLabelProDesc;
    ProfLayerUnit* m_pProfUnits[3];
    cocos2d::CCNode* m_pProfParent;
    bool m_bHorizontal;
    bool m_bToNext;
    bool m_bAnimating;
    REF<ActionShape> m_pRoleShape;
    cocos2d::CCNode* m_pChooseMarker;
    RoleCreationUnitCtl* m_pProfIcons[3];
    // The page whose entrance is running (between a turn and its end).
    ProfLayerUnit* m_pTargetUnit;
};

class RoleCreationScene : public CommonScene {
public:
    RoleCreationScene();
    ~RoleCreationScene() override;

    // Autoreleased and built, or null.
    static RoleCreationScene* create();
    // The scene, then the layer from its layout and its initialize().
    bool init() override;

    RoleCreationLayer* getRoleCreationLayer() const { return m_pRoleCreationLayer; }

protected:
    RoleCreationLayer* m_pRoleCreationLayer;  // a child
};

}  // namespace Tessarine
