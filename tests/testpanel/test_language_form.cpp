// The language form: clicks set the language, "Ok" and the close box store it.
#include "language.h"
#include "log.h"
#include "panel_fixture.h"
#include "test_util.h"

#include <sys/stat.h>

namespace paneltest {
namespace {

class LanguageFormTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        oldFolder = gUserFolder;
        // Points the user folder at a temporary directory and creates its RFL folder, so lang.gam
        // can be written there.
        gUserFolder = dir.path();
        mkdir(dir.file("RFL").c_str(), 0755);
        ShowLanguageForm(true);
    }
    void TearDown() override
    {
        gUserFolder = oldFolder;
        PanelTest::TearDown();
    }
    // Reads the stored language file; when nothing has been stored, the tests expect it to be
    // empty.
    std::vector<uint8_t> Stored() { return vektest::ReadBytes(dir.file("RFL/lang.gam")); }
    vektest::TempDir dir;
    std::string oldFolder;
};

TEST_F(LanguageFormTest, ClicksThenOkOrTheCloseBoxStoreTheLanguage)
{
    struct Case {
        int32_t start;
        std::vector<int32_t> clicks;  // radio buttons in order
        bool close;                   // the close box instead of "Ok"
        int32_t stored;
    };
    // A later click replaces an earlier one, so {1, 0} stores 0. With no click, the start language
    // is stored, and the close box stores just as "Ok" does.
    const Case cases[] = {
        {1, {4}, false, 4},
        {1, {1, 0}, false, 0},
        {2, {}, true, 2},
        {3, {2}, true, 2},
    };
    for (const Case& c : cases) {
        gLanguage = c.start;
        ShowLanguageForm(true);
        for (int32_t i : c.clicks)
            PanelUserClick(gLanguageForm.radios[i]);
        if (c.close)
            PanelUserClose(gLanguageForm.form);
        else
            PanelUserClick(gLanguageForm.ok);
        EXPECT_EQ(c.stored, gLanguage);
        // The language is stored as four bytes, with its value in the first.
        const uint8_t expected[4] = {(uint8_t)c.stored, 0, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(expected, expected + 4), Stored());
        EXPECT_FALSE(gLanguageForm.form->visible);
    }
    // Shown again, the last click is still checked.
    ShowLanguageForm(true);
    // The last case clicked radio 2, and that check survives hiding and showing.
    EXPECT_TRUE(gLanguageForm.radios[2]->checked);
}

TEST_F(LanguageFormTest, AnIndexOutsideTheFormChecksNoneAndIsStoredUnchanged)
{
    // 7 lies past the form's radio buttons, so after Recreate none is checked, yet closing still
    // stores 7 unchanged.
    gLanguage = 7;
    Recreate();
    for (const PanelControl* radio : gLanguageForm.radios)
        EXPECT_FALSE(radio->checked);
    ShowLanguageForm(true);
    PanelUserClose(gLanguageForm.form);
    EXPECT_EQ(7, gLanguage);
    EXPECT_EQ(std::vector<uint8_t>({7, 0, 0, 0}), Stored());
}

TEST_F(LanguageFormTest, OtherMessagesAndUncheckedButtonsChangeNothing)
{
    gLanguage = 3;
    PanelControl* form = gLanguageForm.form;
    const uintptr_t italiano = (uintptr_t)gLanguageForm.radios[4]->id;
    // The id of an unchecked button, another message, another control.
    EXPECT_EQ(0, SendPanelMessage(form, PANEL_MSG_COMMAND, italiano, 0));
    EXPECT_EQ(0, SendPanelMessage(form, PANEL_MSG_HSCROLL, italiano, 0));
    EXPECT_EQ(0, SendPanelMessage(form, PANEL_MSG_COMMAND, (uintptr_t)gBodyPage.save->id, 0));
    EXPECT_EQ(3, gLanguage);
    EXPECT_TRUE(form->visible);
    EXPECT_TRUE(Stored().empty());
}

}  // namespace
}  // namespace paneltest
