/*
 * Handles the language form: a checked radio button sets gLanguage to its index, and either OK or
 * closing the form saves the language and hides the form.
 */
#include "language.h"
#include "panel_pages.h"
#include "test_panel.h"

int32_t OnLanguageRadio(PanelControl*, uint32_t message, uintptr_t first, intptr_t)
{
    LanguageForm& f = gLanguageForm;
    if (message == PANEL_MSG_CLOSE) {
        SaveLanguage();
        SetPanelVisible(f.form, false);
        return 0;
    }
    if (message != PANEL_MSG_COMMAND)
        return 0;
    const int32_t id = PanelCommandId(first);
    for (int32_t i = 0; i < LANGUAGE_RADIOS; ++i)
        if (id == f.radios[i]->id && f.radios[i]->checked)
            gLanguage = i;
    if (id == f.ok->id) {
        SaveLanguage();
        SetPanelVisible(f.form, false);
    }
    return 0;
}
