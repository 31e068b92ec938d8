#include "ui/controls/StandFigure.h"

#include "app/Language.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "map/Shape.h"

namespace Tessarine {

namespace {
const char* const kStandAction = "待机";
}  // namespace

cocos2d::CCSprite* PlaceStandFigure(REF<ActionShape>& figure, cocos2d::CCNode& host, cocos2d::CCNode& stand,
                                    const kdx_singlebyte::XString& file, const StandFigurePlace& place) {
    figure.CreateInstance();
    if (!place.shadow) figure->Flags |= kShapeNoShadow;
    figure->set_SpriteFile(file, false);
    figure->set_ActName(__language_translate_utf8(kStandAction), true, false, 0);
    cocos2d::CCSprite* sprite = figure->GetSprite();
    if (!sprite) return nullptr;
    const cocos2d::CCPoint local(stand.getContentSize().width * 0.5f, place.lift);
    cocos2d::CCPoint at = host.convertToNodeSpace(stand.convertToWorldSpace(local));
    at.y += place.raise;
    // Placed before it joins the host: the shape would otherwise give the
    // sprite its map depth in place of the figure's z-order.
    figure->set_Location(at, 0);
    figure->SetAnchor(0.5f, 0.0f);
    if (place.scale) figure->set_Scale(*place.scale);
    host.addChild(sprite, place.zOrder);
    return sprite;
}

}  // namespace Tessarine
