#pragma once
// Immediate-mode drawing helpers for debugging aids (node borders, the walk
// grid): outlines and fills in the current model-view-projection space, drawn
// with the position + uniform colour program and one shared colour. Without a
// GL context every call does nothing.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

// Sets up the program and its uniform locations (done on first use anyway).
void ccDrawInit();
// Forgets the program; the next draw sets it up again.
void ccDrawFree();

// The current colour from a packed 0xAARRGGBB value; white at start.
void ccDrawColor4B(unsigned int argb);
void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
// The current colour (0..1 each).
ccColor4F ccDrawGetColor();

// Point size in points for ccDrawPoint(s); 1 at start.
void ccPointSize(GLfloat pointSize);

void ccDrawPoint(const CCPoint& point);
void ccDrawPoints(const CCPoint* points, unsigned int numberOfPoints);

void ccDrawLine(const CCPoint& origin, const CCPoint& destination);
// count separate segments from 2 * count vertices (pairs).
void ccDrawLines(const ccVertex2F* vertices, unsigned int count);
// A connected strip of count segments through count + 1 vertices.
void ccDrawLineStrips(const ccVertex2F* vertices, unsigned int count);

// Outline through (origin.x, origin.y), (dest.x, origin.y), (dest.x, dest.y), (origin.x, dest.y).
void ccDrawRect(CCPoint origin, CCPoint destination);
// The same rectangle filled with color (the current colour is left as it is).
void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color);

// Outline through the vertices, back to the first when closePolygon is set.
void ccDrawPoly(const ccVertex2F* vertices, unsigned int numOfVertices, bool closePolygon);
void ccDrawPoly(const CCPoint* vertices, unsigned int numOfVertices, bool closePolygon);
// A convex polygon filled with color (the current colour is left as it is).
void ccDrawSolidPoly(const CCPoint* poli, unsigned int numberOfPoints, ccColor4F color);

// Circle outline of segments pieces starting at angle (radians); with
// drawLineToCenter a radius to the centre closes it.
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments,
                  bool drawLineToCenter);

}  // namespace cocos2d
