#include "bank_fixture.h"
