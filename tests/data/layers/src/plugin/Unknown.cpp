#include "app/ZPlayer.h"
