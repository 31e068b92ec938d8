#pragma once
// The kazmath maths subset used by the engine.

#include "kazmath/mat4.h"
#include "kazmath/utility.h"
#include "kazmath/vec3.h"
