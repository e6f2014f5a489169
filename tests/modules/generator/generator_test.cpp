#include "tests/modules/generator/audio_burn_fixture.h"
