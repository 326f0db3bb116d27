// The window's client size for the frame that the window system draws.
#include "QtFormWindow.h"

#include <QSize>

#include <gtest/gtest.h>

namespace {

// The client size is the outer size less the frame, raised in each direction to the designed
// client size where the frame leaves less. The table runs frames from none to very thick through
// that rule.
const QSize Outer(200, 105);
const QSize Client(192, 78);

struct FrameCase {
    const char* name;
    QSize frame;    // frame width and height together, both sides
    QSize expected; // client size
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

// A frame of 2 by 22 leaves 200 - 2 = 198 and 105 - 22 = 83. One of 6 by 33 leaves 194 by 72, and
// the height is raised to 78 while the width stays.
const FrameCase FrameCases[] = {
    {"NoFrame", {0, 0}, Client},
    {"AsDesigned", {8, 27}, Client},
    {"ThinnerThanDesigned", {2, 22}, {198, 83}},
    {"WaylandTitleBarTallerThanDesigned", {6, 33}, {194, 78}},
    {"ThickBorderWiderThanDesigned", {20, 27}, {192, 78}},
    {"ThickEverywhere", {40, 60}, Client},
};

class ClientSize : public testing::TestWithParam<FrameCase> {};

TEST_P(ClientSize, DesignedOuterSizeButNeverBelowTheControlsExtent)
{
    const FrameCase& c = GetParam();
    const QSize client = ClientSizeWithin(Outer, c.frame, Client);
    EXPECT_EQ(client, c.expected) << client.width() << " x " << client.height();
    // The lower bound is checked apart from the table, so a wrong expected value cannot hide a
    // breach of it.
    EXPECT_GE(client.width(), Client.width());
    EXPECT_GE(client.height(), Client.height());
}

INSTANTIATE_TEST_SUITE_P(Table, ClientSize, testing::ValuesIn(FrameCases),
                         [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

} // namespace
