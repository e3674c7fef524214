// What a solve's picture says is what was solved: `kelvani solve --view` on problem files of several
// kinds, by both methods, the page's and the picture's legend held to the solve the command printed (its x, c.x and,
// for an unlimited problem, its direction y) and to the problem's kind and alpha.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_folder.h"

namespace {

using kelvani::testing::TempFolder;
using json = nlohmann::json;

// Runs the built program through the shell on generated problem files, then rebuilds from its
// printed JSON the sentence the legend should carry and compares it with the page's embedded scene
// and the SVG's text. Paths are relative throughout, so the program and the reads must share a
// working directory.
const std::string kProgram = KELVANI_BINARY_DIR "/kelvani";

// A problem file of n normal points about (3, 3, 3), each a single-precision value.
std::string ProblemText(const std::string& objective, const std::string& kind, const std::string& alpha, int n) {
    // The fixed seed gives every case and both methods the same cloud.
    std::mt19937 random(11);
    std::normal_distribution<double> normal(3.0, 1.0);
    std::string text = "3\n" + objective + "\n10\n" + kind + " " + alpha + "\n" + std::to_string(n) + "\n";
    char number[32];
    for (int k = 0; k < 3 * n; ++k) {
        // Three coordinates to a line: k = 2, 5, 8 and so on end with a newline, the others with a
        // space.
        std::snprintf(number, sizeof number, "%.6g%c", static_cast<float>(normal(random)), k % 3 == 2 ? '\n' : ' ');
        text += number;
    }
    return text;
}

// Adding 0.0 turns a negative zero into plain zero, so it prints as "0" and not "-0". Other values
// keep six significant digits: 1.23456789 gives "1.23457".
std::string Six(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value + 0.0);
    return text;
}

std::string ListOf(const json& values) {
    std::string text;
    for (const json& v : values) text += (text.empty() ? "" : ", ") + Six(v.get<double>());
    return "(" + text + ")";
}

// The scene the page carries.
json PageScene(const std::string& page) {
    const std::string html = TempFolder::Read(page);
    const std::string open = "<script type=\"application/json\" id=\"scene\">";
    // The scene ends at the first closing script tag after the opening one, so its JSON must not
    // contain that tag.
    const std::size_t begin = html.find(open) + open.size();
    return json::parse(html.substr(begin, html.find("</script>", begin) - begin));
}

// Kept as text, so alpha reaches the problem file and the expected legend in the same spelling.
struct Case {
    const char* kind;
    const char* alpha;
    const char* objective;
};

TEST(PictureTruth, TheLegendStatesTheSolveThatWasRun) {
    TempFolder folder;
    const Case cases[] = {{"ECH", "0.1", "1 1 1"},        {"ECH", "0.2", "1 0.9 1.1"},   {"zonoid", "0.3", "1 1 1"},
                          {"geometrical", "0.9", "1 1.2 0.8"}, {"zonoid", "0.3", "-1 0.2 0.1"}};
    for (const Case& c : cases) {
      for (const std::string method : {"exact", "walk"}) {
        // The index tells apart cases that share kind and alpha, as the third and fifth do. It is
        // computed from c's address, so c must stay a reference into the array.
        const std::string name = std::string(c.kind) + "-" + c.alpha + "-" + std::to_string(&c - cases) + "-" + method;
        SCOPED_TRACE(name);
        folder.Write(name + ".txt", ProblemText(c.objective, c.kind, c.alpha, 800));
        const std::string command = kProgram + " solve " + name + ".txt --method " + method + " --out " + name +
                                    " --view --json --quiet > " + name + ".json";
        // system returns a wait status, whose exit code means something only if the program exited
        // normally.
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const json solved = json::parse(TempFolder::Read(name + ".json"));
        std::string outcome;
        if (solved["outcome"] == "optimal") {
            outcome = "Optimal: x = " + ListOf(solved["x"]) + ", c.x = " + Six(solved["objective_value"].get<double>());
        } else {
            ASSERT_EQ(solved["outcome"], "unlimited");
            ASSERT_TRUE(solved["y"].is_array());
            outcome = "Unlimited: c.x falls without bound along y = " + ListOf(solved["y"]);
        }
        const json scene = PageScene(name + "/region.html");
        EXPECT_EQ(scene["legend"]["outcome"], outcome);
        const std::string problem = "kind " + std::string(c.kind) + ", \u03b1 = " + c.alpha + ", n = 800";
        EXPECT_NE(scene["legend"]["contents"].get<std::string>().find(problem), std::string::npos) << scene["legend"]["contents"];
        const std::string svg = TempFolder::Read(name + "/region.svg");
        // For an optimal solve the SVG is searched only up to the list of x. The unlimited
        // sentence has no ", c.x", so find gives npos and the whole of it is searched for.
        EXPECT_NE(svg.find(outcome.substr(0, outcome.find(", c.x"))), std::string::npos) << "the SVG picture says the same";
      }
    }
}

}  // namespace
