#pragma once
// Every control of the window model, for callers that use several: each kind
// has its own header (the label, list view, tree view, grid controls and menu
// too). See control.h for the conventions every control follows.
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "platform/ui/dt_picker.h"
#include "platform/ui/label.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/mask_ed_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/rich_text_box.h"
#include "platform/ui/text_box.h"
#include "platform/ui/timer.h"
