// plot: the SVG is XML, holds exactly one mark per affine point (the count an independent
// point count gives), names what it draws, and small fields only.
#include <QString>
#include <QXmlStreamReader>
#include <map>
#include <string>

#include "CliRunner.h"
#include "CurveOracle.h"

namespace velmorax::clitest {
namespace {

using PlotCommand = CliTest;

// Summary of one parsed SVG. Circles counts every circle element, and CirclesByClass counts the
// same circles by their class attribute, so circles without that attribute fall under an empty
// key.
struct TSvgSummary {
  bool WellFormed = false;
  std::map<std::string, int> CirclesByClass;
  int Circles = 0;
  std::string Text;  // every text node, joined by '|'
};

// Streams through the document once. The root flag makes only the first start element face the
// check that it is svg. Each circle is counted in both tallies, and each non-whitespace text run
// is appended with a '|' after it, so tests can search the labels with find.
TSvgSummary Summarise(const std::string& svg) {
  TSvgSummary summary;
  QXmlStreamReader reader(QString::fromStdString(svg));
  bool root = true;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      if (root) {
        EXPECT_EQ(reader.name().toString().toStdString(), "svg");
        root = false;
      }
      if (reader.name() == QStringLiteral("circle")) {
        ++summary.Circles;
        ++summary.CirclesByClass[reader.attributes().value("class").toString().toStdString()];
      }
    } else if (reader.isCharacters() && !reader.isWhitespace()) {
      summary.Text += reader.text().toString().toStdString() + "|";
    }
  }
  // QXmlStreamReader::atEnd also turns true once an error occurs, so a malformed document ends the
  // loop early and is caught here.
  summary.WellFormed = !reader.hasError();
  return summary;
}

// For each curve the oracle gives #E, the point count including O. G's order is found by repeated
// addition. The plot must draw order - 1 marks, exactly one of them the base point G, and must
// label the field, #E and n.
TEST_F(PlotCommand, DrawsOneMarkPerAffinePointOfAKnownCurve) {
  const struct {
    uint64_t p, a, b, gx, gy, n;  // n: the order of G, by the oracle below
  } cases[] = {
      {97, 2, 3, 3, 6, 0},
      {97, 2, 0, 16, 32, 0},
      {4093, 1, 7, 0, 0, 0},
      {31, 0, 1, 2, 3, 0},
  };
  // Taken by value because cases is const and a (0, 0) placeholder has its G written into c.gx and
  // c.gy below.
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.p) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    const testing::ResidueTable residues(c.p);
    const uint64_t order = testing::CountPoints(residues, c.a, c.b);
    if (c.gx == 0 && c.gy == 0) {
      // A point found by the oracle: the first x with a nonzero square on the right.
      for (uint64_t x = 1;; ++x) {
        // Computes x^3 + ax + b mod p, reducing after x*x. For p = 97, a = 2, b = 3, x = 3 this
        // gives 27 + 6 + 3 = 36, which matches the first case's Gy = 6, since 6^2 = 36.
        const uint64_t f = (x * x % c.p * x + c.a * x + c.b) % c.p;
        if (residues.Symbol(f) == 1) {
          c.gx = x;
          // Either square root gives a point on the curve, so whichever one SmallSqrt returns will
          // do.
          c.gy = testing::SmallSqrt(f, c.p);
          break;
        }
      }
    }
    testing::SmallPoint G{c.gx, c.gy, false};
    ASSERT_TRUE(testing::SmallOnCurve(G, c.p, c.a, c.b));
    // Counts G, 2G, ... and stops when a multiple is O, so n ends as the least k with kG = O. For
    // G of order 2: M = G adds 1 (n = 2), then 2G is O and the loop stops.
    uint64_t n = 1;
    for (testing::SmallPoint M = G; !M.infinity; M = testing::SmallAdd(M, G, c.p, c.a)) ++n;
    WriteFile(Path("small.json"), "{\"p\":\"" + std::to_string(c.p) + "\",\"a\":\"" +
                                      std::to_string(c.a) + "\",\"b\":\"" + std::to_string(c.b) +
                                      "\",\"Gx\":\"" + std::to_string(c.gx) + "\",\"Gy\":\"" +
                                      std::to_string(c.gy) + "\"}");
    TCliRun run;
    Run({"plot", "--params", "small.json", "--output", "curve.svg"}, run);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // With --output the SVG goes to the file only, so standard output must stay empty.
    EXPECT_EQ(run.Out, "");
    const TSvgSummary svg = Summarise(ReadFile(Path("curve.svg")));
    EXPECT_TRUE(svg.WellFormed);
    // O has no affine coordinates and gets no mark, so the circle count is #E - 1.
    EXPECT_EQ(static_cast<uint64_t>(svg.Circles), order - 1);
    EXPECT_EQ(svg.CirclesByClass.at("base"), 1);
    // G's multiples without O are the subgroup, G included.
    const auto subgroup = svg.CirclesByClass.find("subgroup");
    // The subgroup class may be absent. When n = 2 the only nonzero multiple is G, which is drawn
    // as base, so there are 0 subgroup marks and 0 + 1 = 2 - 1.
    const int subgroupMarks = subgroup == svg.CirclesByClass.end() ? 0 : subgroup->second;
    // The + 1 counts the base mark, which is G itself, so base plus subgroup marks must equal the
    // n - 1 nonzero multiples.
    EXPECT_EQ(static_cast<uint64_t>(subgroupMarks) + 1, n - 1);
    EXPECT_NE(svg.Text.find("over GF(" + std::to_string(c.p) + ")"), std::string::npos);
    EXPECT_NE(svg.Text.find("#E = " + std::to_string(order) + " points"), std::string::npos)
        << svg.Text;
    EXPECT_NE(svg.Text.find("order n = " + std::to_string(n)), std::string::npos);
  }
}

// Without --output the SVG goes to standard output. Field sizes 5 through 12 bits must be
// accepted, and each random curve must give at least the base mark and one other mark.
TEST_F(PlotCommand, FreshSmallCurvesOfEverySizeAreWellFormed) {
  for (int bits = 5; bits <= 12; ++bits) {
    SCOPED_TRACE(bits);
    TCliRun run;
    Run({"plot", "--field-bits", std::to_string(bits)}, run);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const TSvgSummary svg = Summarise(run.Out);
    EXPECT_TRUE(svg.WellFormed);
    EXPECT_EQ(svg.CirclesByClass.at("base"), 1);
    EXPECT_GE(svg.Circles, 2);
  }
}

// Each bad input must give a one-line refusal holding the expected fragment, and must produce no
// file.
TEST_F(PlotCommand, RefusesWhatItCannotDrawInOneLine) {
  WriteFile(Path("large.json"),
            "{\"p\":\"4099\",\"a\":\"1\",\"b\":\"1\",\"Gx\":\"0\",\"Gy\":\"1\"}");
  WriteFile(Path("composite.json"),
            "{\"p\":\"91\",\"a\":\"1\",\"b\":\"1\",\"Gx\":\"0\",\"Gy\":\"1\"}");
  WriteFile(Path("off.json"), "{\"p\":\"97\",\"a\":\"2\",\"b\":\"3\",\"Gx\":\"3\",\"Gy\":\"7\"}");
  WriteFile(Path("singular.json"),
            "{\"p\":\"97\",\"a\":\"0\",\"b\":\"0\",\"Gx\":\"1\",\"Gy\":\"1\"}");
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"--params", "large.json", "--output", "x.svg"},
       "--params large.json: p has 13 bits; plot draws only curves over fields with p < 2^12"},
      {{"--params", "composite.json"}, "--params composite.json: p = 91 is not an odd prime"},
      {{"--params", "off.json"}, "--params off.json: G = (3, 7) is not on the curve"},
      {{"--params", "singular.json"}, "the curve is singular"},
      {{"--field-bits", "4"}, "--field-bits:"},
      {{"--field-bits", "13"}, "--field-bits:"},
      {{}, "plot needs --params FILE or --field-bits B"},
      {{"--params", "off.json", "--field-bits", "7"}, "excludes"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"plot"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TCliRun run;
    Run(args, run);
    ExpectOneLineRefusal(run, c.expected);
  }
  // The oversized case names x.svg as output. The refusal must come before anything is written.
  EXPECT_FALSE(std::filesystem::exists(Path("x.svg")));
}

}  // namespace
}  // namespace velmorax::clitest
