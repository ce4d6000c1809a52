#include "skin/SkinKind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mSkinner::ClassifyClassName;
using mSkinner::SkinKind;

struct ClassCase {
    std::string name;
    SkinKind kind;
};

// Every row of the table, some in the mixed case the system reports them in.
const ClassCase kTable[] = {
    {"#32770", SkinKind::Form},
    {"ThunderFormDC", SkinKind::Form},
    {"ThunderRT6FormDC", SkinKind::Form},
    {"Form", SkinKind::Form},
    {"ThunderCommandButton", SkinKind::PushButton},
    {"ThunderRT6CommandButton", SkinKind::PushButton},
    {"Button", SkinKind::PushButton},
    {"BUTTON", SkinKind::PushButton},
    {"ThunderComboBox", SkinKind::ComboBox},
    {"ThunderRT6ComboBox", SkinKind::ComboBox},
    {"combo", SkinKind::ComboBox},
    {"ComboBox", SkinKind::ComboBox},
    {"ThunderDriveListBox", SkinKind::DriveList},
    {"ThunderRT6DriveListBox", SkinKind::DriveList},
    {"ThunderCheckBox", SkinKind::CheckBox},
    {"ThunderRT6CheckBox", SkinKind::CheckBox},
    {"ThunderOptionButton", SkinKind::OptionButton},
    {"ThunderRT6OptionButton", SkinKind::OptionButton},
    {"ProgressBar20WndClass", SkinKind::ProgressBar},
    {"ProgressBarWndClass", SkinKind::ProgressBar},
    {"msvb_lib_header", SkinKind::Header},
    {"SysHeader32", SkinKind::Header},
    {"DataListWndClass", SkinKind::DataList},
    {"DBListWndClass", SkinKind::DataList},
    {"ComboLBox", SkinKind::DropList},
    {"ApexGrid", SkinKind::Grid},
    {"apexgridX", SkinKind::Grid},
    {"ApexGridOleDB32", SkinKind::Grid},
};

TEST(SkinKind, EveryClassOfTheTableInAnyCase) {
    for (const ClassCase& c : kTable) EXPECT_EQ(ClassifyClassName(c.name), c.kind) << c.name;
}

// Only exact names count; near misses, the grid name anywhere but at the start,
// the system's progress class and an unreadable (empty) name are all Other.
TEST(SkinKind, NearMissesAreOther) {
    for (const char* name :
         {"xapexgrid", "apexgri", "buttons", "thunderrt6commandbutto", "msctls_progress32",
          "ComboBoxEx32", "Edit", "SysListView32", "#32771", ""})
        EXPECT_EQ(ClassifyClassName(name), SkinKind::Other) << name;
}

}  // namespace
