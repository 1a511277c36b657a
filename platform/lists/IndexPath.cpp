#include "lists/IndexPath.h"
