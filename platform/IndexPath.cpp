#include "IndexPath.h"
