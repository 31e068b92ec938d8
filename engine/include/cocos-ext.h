#pragma once
// The engine's extension classes in one include.

#include "extensions/ExtensionMacros.h"
#include "extensions/CCScale9Sprite.h"
#include "extensions/CCScrollView.h"
