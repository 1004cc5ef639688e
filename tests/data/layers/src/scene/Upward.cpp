#include "scene/ZNode.h"
#include "app/ZPlayer.h"
