#include "Artwork.h"
#include "ControlsTest.h"

namespace zrv::test {
namespace {

using ArtworkTest = ControlsTest;

// Each picture at twice the pixel size of the part that shows it.
TEST_F(ArtworkTest, EveryPictureIsCompiledInAtTwiceItsDesignSize)
{
    const struct
    {
        const char* name;
        QSize design; // pixels at 96 dpi
    } cases[] = {
        {"button_left", {5, 20}},         {"button_center", {1, 20}}, {"button_right", {5, 20}},
        {"yellow_left", {5, 23}},         {"yellow_center", {1, 23}}, {"yellow_right", {5, 23}},
        {"check_empty", {13, 13}},        {"check_ticked", {13, 13}}, {"check_focus", {13, 13}},
        {"check_focus_ticked", {13, 13}}, {"option_empty", {13, 13}}, {"option_selected", {13, 13}},
        {"bar_frame", {208, 15}},         {"bar_fill", {1, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(artwork(c.name).size(), c.design * 2);
    }
    EXPECT_TRUE(artwork("no_such_picture").isNull());
}

} // namespace
} // namespace zrv::test
