/*
 * The determinant is tested on two levels: the numeric function, for its value and count of row
 * exchanges, and the task started through cmdTask_Click, for the label, the stored result and the
 * messages. Both use the same table, so a row states the number and its displayed text together.
 * Faults must leave the earlier result in place, while a reset clears it.
 */
#include "core/tasks/Determinant.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/Dispatch.h"
#include "numeric/Determinant.h"
#include "support/FakeDesktop.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// The value is compared exactly, so the inputs are chosen to give a result without rounding
// differences.
struct DeterminantCase {
  const char* name;
  Matrix a;
  double value;
  std::int32_t exchanges;
  const char* label;
};

TEST(Determinant, EliminatesWithStrictPartialPivoting) {
  // A row is exchanged just for a strictly larger pivot: in the tie, 1 and -1 are equal in size,
  // the upper row stays, and 1 * (3 + 2) = 5. "singular" does exchange, as 2 is larger than 1, and
  // then leaves a pivot of 0. In the labels a number that is not negative has a space where the
  // minus sign would stand.
  const DeterminantCase cases[] = {
      {"one by one", Rows({{-4.5}}), -4.5, 0, "-4.5"},
      {"exchange", Rows({{0, 1}, {1, 0}}), -1, 1, "-1"},
      {"tie keeps the upper row", Rows({{1, 2}, {-1, 3}}), 5, 0, " 5"},
      {"zero first column", Rows({{0, 1, 2}, {0, 3, 4}, {0, 5, 7}}), 0, 0, " 0"},
      {"tiny pivot", Rows({{1e-300, 1}, {0, 1e-300}}), 0, 0, " 0"},  // underflow is no fault
      {"tiny pivot serves", Rows({{1e-300, 0}, {0, 2}}), 2e-300, 0, " 2E-300"},
      {"singular", Rows({{1, 2}, {2, 4}}), 0, 1, " 0"},
      {"three by three",
       Rows({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}), 4, 0, " 4"},
      {"two exchanges", Rows({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}), -1, 1, "-1"},
      {"cyclic", Rows({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}), 1, 2, " 1"},
      {"exponent label", Rows({{1.0 / 3.0 * 1e-6, 0}, {0, 1}}), 1.0 / 3.0 * 1e-6, 0,
       " 3.3333333333E-07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DeterminantResult r = Determinant(c.a);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.rowExchanges, c.exchanges);

    test::FakeDesktop desktop;
    Core core(desktop);
    core.wb.A() = c.a;
    // Filling the slot is not enough; without this flag the dispatcher would ask for matrix A and
    // compute nothing.
    core.wb.setExists(FrameId::A, true);
    cmdTask_Click(core, 3);
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(core.main[ctl::lblDeterminantOfA].text, c.label);
    EXPECT_TRUE(core.wb.determinant.exists);
    EXPECT_EQ(core.wb.A(), c.a) << "A must not change";
    cmdTask_Click(core, 3);
    EXPECT_EQ(core.main[ctl::lblDeterminantOfA].text, c.label) << "twice gives the same text";
  }
}

TEST(Determinant, FaultsAreReportedAndTheOldResultStays) {
  struct FaultCase {
    const char* name;
    Matrix a;
    const char* fault;
  };
  // The first matrix eliminates without trouble and fails at the product, 1e400. The second fails
  // earlier: clearing the -1 adds 1.5e308 to 1.5e308.
  const FaultCase cases[] = {
      {"overflow of the diagonal product", Rows({{1e200, 0}, {0, 1e200}}), "overflow"},
      {"overflow in the elimination", Rows({{1, 1.5e308}, {-1, 1.5e308}}), "overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeDesktop desktop;
    Core core(desktop);
    // A good run with the value 2 comes first, so that there is an old result to keep.
    core.wb.A() = Rows({{2}});
    core.wb.setExists(FrameId::A, true);
    cmdTask_Click(core, 3);
    ASSERT_EQ(core.main[ctl::lblDeterminantOfA].text, " 2");

    core.wb.A() = c.a;
    cmdTask_Click(core, 3);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(desktop.messages[0].text.find("Determinant(A)"), std::string::npos);
    EXPECT_NE(desktop.messages[0].text.find(c.fault), std::string::npos) << desktop.lastText();
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(core.main[ctl::lblDeterminantOfA].text, " 2");
    EXPECT_EQ(core.wb.determinant.value, 2.0);
  }
}

TEST(Determinant, ResetClearsValueLabelAndFlag) {
  test::FakeDesktop desktop;
  Core core(desktop);
  // This matrix needs one row exchange, so the run leaves a count other than zero for the reset to
  // clear.
  core.wb.A() = Rows({{0, 1}, {1, 0}});
  core.wb.setExists(FrameId::A, true);
  cmdTask_Click(core, 3);
  ResetDeterminant(core);
  EXPECT_EQ(core.main[ctl::lblDeterminantOfA].text, "");
  EXPECT_FALSE(core.wb.determinant.exists);
  EXPECT_EQ(core.wb.determinant.value, 0.0);
  EXPECT_EQ(core.wb.rowExchanges, 0);
}

}  // namespace
}  // namespace mxb
