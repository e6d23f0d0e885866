// Small models that use every record kind, for round trips and fix-ups.
#pragma once

#include "model/hfg_file.h"

// A model that fills every list and field the HBX file stores.
hfg_file make_rich_model();
