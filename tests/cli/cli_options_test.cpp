// rastovec-cli's options: every command refuses an option it does not take by name, and the
// options each command takes are exactly those README's usage lines show for it.
#include "tests/support/cli_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using rastovec::testing::CliRun;
CliRun Cli(const std::string& args) { return rastovec::testing::RunCliShell(args); }

// The usage lines of README's rastovec-cli section, by command: "rastovec-cli NAME ..." with
// the lines that end in a backslash joined to the next.
std::map<std::string, std::string> ReadmeUsage() {
    std::ifstream readme(RASTOVEC_README);
    std::map<std::string, std::string> usage;
    std::string line, joined;
    bool inSection = false;
    while (std::getline(readme, line)) {
        // Each "## " heading sets the flag afresh, so the next section of that level ends the
        // reading. A "### " heading does not match, as its third character is not a space, and
        // leaves the flag alone.
        if (line.starts_with("## ")) inSection = line == "## rastovec-cli";
        if (!inSection) continue;
        const size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos || text < 4) continue;  // only the indented block
        if (!joined.empty()) joined += ' ';
        joined.append(line, text);
        // Dropping two characters removes the space along with the backslash, and the next round
        // puts one space back: "rastovec-cli grey \" followed by "    IN OUT" becomes
        // "rastovec-cli grey IN OUT". Text left in joined is what marks a command as unfinished.
        if (joined.ends_with(" \\")) {
            joined.resize(joined.size() - 2);
            continue;
        }
        std::istringstream words(joined);
        std::string program, name;
        words >> program >> name;
        // Cuts the program name and one space, so the stored text starts at the command's name,
        // the same form ToolUsage stores. A line such as "rastovec-cli --help" names no command
        // and is passed over.
        if (program == "rastovec-cli" && !name.starts_with("-")) usage[name] = joined.substr(program.size() + 1);
        joined.clear();
    }
    return usage;
}

// The commands --help lists, with the usage line each gives for itself.
std::map<std::string, std::string> ToolUsage() {
    std::map<std::string, std::string> usage;
    std::istringstream help(Cli("--help").out);
    std::string line;
    bool inCommands = false;
    while (std::getline(help, line)) {
        if (line == "Commands:") inCommands = true;
        // Only lines indented by exactly two spaces name a command. The flag is not cleared again,
        // so text after the list must not use that indent, or its first word would be run as a
        // command.
        if (!inCommands || !line.starts_with("  ") || line.starts_with("   ")) continue;
        // find counts from the start of the line, hence the second subtraction: in "  info  text"
        // the space is at 6 and the length is 4.
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        const CliRun own = Cli(name + " --help");
        const std::string prefix = "usage: rastovec-cli ";
        EXPECT_EQ(own.out.rfind(prefix, 0), 0u) << own.out;
        usage[name] = own.out.substr(prefix.size(), own.out.find('\n') - prefix.size());
    }
    return usage;
}

TEST(CliOptions, ReadmeShowsEveryCommandWithExactlyTheOptionsItTakes) {
    const auto readme = ReadmeUsage();
    const auto tool = ToolUsage();
    // Without this floor, a help text and a README that both yielded no commands would pass with
    // nothing compared.
    ASSERT_GE(tool.size(), 10u);
    for (const auto& [name, line] : tool) {
        // Has to end the test on failure, because at() on the next line throws for a missing name.
        ASSERT_TRUE(readme.count(name)) << "README lacks " << name;
        EXPECT_EQ(readme.at(name), line) << name;
    }
    for (const auto& [name, line] : readme) EXPECT_TRUE(tool.count(name)) << "README shows " << name << " the tool lacks";
}

TEST(CliOptions, EveryCommandNamesAnOptionItDoesNotTake) {
    const auto tool = ToolUsage();
    for (const auto& [name, line] : tool) {
        for (const std::string bogus : {"--bogus", "--bogus=1", "-x"}) {
            const CliRun r = Cli(name + " " + bogus + " in.bmp out.bmp");
            EXPECT_EQ(r.status, 2) << name << " " << bogus;
            // The message is to name the option without its value, so "--bogus=1" is expected as
            // "--bogus"; the newline sought after it rules out a message that repeats the value.
            const std::string said = bogus.substr(0, bogus.find('='));
            EXPECT_NE(r.err.find("rastovec-cli " + name + ": unknown option " + said + "\n"), std::string::npos)
                << name << ": " << r.err;
            EXPECT_NE(r.err.find("usage: rastovec-cli " + name + " "), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("Error Loading"), std::string::npos) << "reported as a missing file: " << r.err;
        }
    }
    // Before a command, only --help and --version are options.
    const CliRun early = Cli("--bogus=1 info in.bmp");
    EXPECT_EQ(early.status, 2);
    EXPECT_EQ(early.err.rfind("rastovec-cli: unknown option --bogus\n", 0), 0u) << early.err;
    // An option of another command is just as unknown here.
    EXPECT_NE(Cli("info --threads 2 in.bmp").err.find("unknown option --threads"), std::string::npos);
    EXPECT_NE(Cli("grey --method canny in.bmp out.bmp").err.find("unknown option --method"), std::string::npos);
}

TEST(CliOptions, MalformedUseOfAKnownOptionIsSaidAsSuch) {
    struct Case {
        const char* args;
        const char* problem;
    } cases[] = {
        {"thin --method zhang-suen --method=stentiford in.bmp out.bmp", "--method given twice"},
        {"grey --quiet=yes in.bmp out.bmp", "--quiet takes no value"},
        {"canny in.bmp out.bmp --sigma", "--sigma needs a value"},
        {"convert --straighten=sometimes in.bmp out.dxf", "--straighten takes no value or =forced"},
        {"grey --progress --quiet in.bmp out.bmp", "--progress and --quiet exclude each other"},
    };
    // An unknown option also exits with 2, so the status alone would not show that the option was
    // recognised; the wording does.
    for (const Case& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << c.args << ": " << r.err;
    }
}

}  // namespace
