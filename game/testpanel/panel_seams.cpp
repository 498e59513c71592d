#include "panel_pages.h"

std::vector<PanelSeamMessage> gPanelSeamMessages;
PanelNameTables gPanelNameTables = {{nullptr, 0}, {nullptr, 0}};

namespace {

int32_t Record(PanelControl* form, uint32_t message, uintptr_t first, intptr_t second)
{
    PanelSeamMessage m = {form, message, 0, 0};
    if (message == PANEL_MSG_COMMAND) {
        m.id = PanelCommandId(first);
        m.code = PanelCommandCode(first);
    } else if (message == PANEL_MSG_NOTIFY && second) {
        const PanelNotify* n = (const PanelNotify*)second;
        m.id = n->id;
        m.code = n->code;
    } else if (message == PANEL_MSG_HSCROLL || message == PANEL_MSG_VSCROLL) {
        m.id = (int32_t)(first & 0xFFFF);
    }
    gPanelSeamMessages.push_back(m);
    return 0;
}

}  // namespace

int32_t OnTestPanelMenu(PanelControl* form, uint32_t message, uintptr_t first, intptr_t second)
{
    return Record(form, message, first, second);
}

int32_t OnTestPanelCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second)
{
    return Record(page, message, first, second);
}

int32_t OnEventPageCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second)
{
    return Record(page, message, first, second);
}

int32_t OnHeliPageCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second)
{
    return Record(page, message, first, second);
}

int32_t OnBodyPageCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second)
{
    return Record(page, message, first, second);
}

void FillProgramList() {}
void FillPointList() {}
void FillAnimDataList() {}
