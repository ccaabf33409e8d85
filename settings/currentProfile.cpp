#include "currentProfile.h"

std::string currentProfile;
