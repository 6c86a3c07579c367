// A small fuzzy control program run through the engine from its file, its
// settings checked against the same controller built in fuzzylite: rule
// conditions joined by the minimum, each conclusion cut at its rule's
// degree, the conclusions united by the maximum, and the centroid of the
// union as the result.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fl/Headers.h>

#include "language_fixture.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

fl::Discrete *Term(const std::string &name, const Points &points)
{
    std::vector<fl::Discrete::Pair> pairs(points.begin(), points.end());
    return new fl::Discrete(name, pairs);
}

// The controller of control.cons, term for term and rule for rule.
std::unique_ptr<fl::Engine> OracleController()
{
    auto engine = std::make_unique<fl::Engine>();
    auto *error = new fl::InputVariable("error", 0, 100);
    error->addTerm(Term("low", {{0, 1}, {50, 0}}));
    error->addTerm(Term("medium", {{10, 0}, {50, 1}, {90, 0}}));
    error->addTerm(Term("high", {{50, 0}, {100, 1}}));
    engine->addInputVariable(error);
    auto *rate = new fl::InputVariable("rate", -10, 10);
    rate->addTerm(Term("falling", {{-10, 1}, {0, 0}}));
    rate->addTerm(Term("steady", {{-5, 0}, {0, 1}, {5, 0}}));
    rate->addTerm(Term("rising", {{0, 0}, {10, 1}}));
    engine->addInputVariable(rate);
    auto *valve = new fl::OutputVariable("valve", 0, 100);
    valve->addTerm(Term("closed", {{0, 1}, {30, 0}}));
    valve->addTerm(Term("half", {{20, 0}, {50, 1}, {80, 0}}));
    valve->addTerm(Term("open", {{60, 0}, {100, 1}}));
    valve->setAggregation(new fl::Maximum);
    valve->setDefuzzifier(new fl::Centroid(200000));
    valve->setDefaultValue(fl::nan);
    engine->addOutputVariable(valve);
    auto *rules = new fl::RuleBlock;
    rules->setConjunction(new fl::Minimum);
    rules->setDisjunction(new fl::Maximum);
    rules->setImplication(new fl::Minimum);
    rules->setActivation(new fl::General);
    for (const char *rule : {"if error is low and rate is falling then valve is closed",
                             "if error is low and rate is steady then valve is closed",
                             "if error is medium then valve is half",
                             "if error is high and rate is rising then valve is open",
                             "if error is high and rate is steady then valve is half"})
        rules->addRule(fl::Rule::parse(rule, engine.get()));
    engine->addRuleBlock(rules);
    return engine;
}

class FuzzyControl : public enginetest::LanguageTest {
  protected:
    // The controller's file, read into an engine emptied first: the tests
    // share one engine.
    void LoadController()
    {
        ASSERT_EQ(enginetest::RunCommand("(clear)"), "");
        std::string load = std::string("(load \"") + QUORVEL_SCRIPTS_DIR "/fuzzy/control.cons" + "\")";
        ASSERT_EQ(enginetest::RunCommand(load), "TRUE\n");
    }
};

TEST_F(FuzzyControl, SettingsAreTheOraclesCentroids)
{
    LoadController();
    std::unique_ptr<fl::Engine> oracle = OracleController();
    // Inputs where one rule fires, where two rules share a conclusion,
    // where the conclusions overlap, and where a degree is 1.0.
    const std::pair<double, double> inputs[] = {{30, -5}, {20, 0}, {35, 2.5}, {50, 0}, {70, 4}, {85, 1},
                                                {62.5, -1}, {45, -7.5}, {12, 3}, {95, 9}};
    for (const auto &[error, rate] : inputs) {
        char call[96];
        std::snprintf(call, sizeof(call), "(valve-setting %.17g %.17g)", error, rate);
        double ours = std::stod(enginetest::RunCommand(call));
        oracle->getInputVariable("error")->setValue(error);
        oracle->getInputVariable("rate")->setValue(rate);
        oracle->process();
        double expected = oracle->getOutputVariable("valve")->getValue();
        EXPECT_NEAR(ours, expected, 1e-4) << "error " << error << ", rate " << rate;
    }
}

// The mean of the maxima of the same united conclusions. Where one plateau
// (or one peak) holds the maximum, its two ends average to what the oracle
// finds, also when the plateau reaches an end of the universe; the inputs
// leave no two conclusions cut at the same highest degree.
TEST_F(FuzzyControl, MaximumOfTheSettingIsTheOraclesMeanOfMaximum)
{
    LoadController();
    std::unique_ptr<fl::Engine> oracle = OracleController();
    const int resolution = 200000;
    oracle->getOutputVariable("valve")->setDefuzzifier(new fl::MeanOfMaximum(resolution));
    const std::pair<double, double> inputs[] = {{30, -5}, {20, 0}, {35, 2.5}, {50, 0}, {70, 4},
                                                {85, 1}, {62.5, -1}, {12, 3}, {95, 9}, {5, -8}};
    for (const auto &[error, rate] : inputs) {
        char call[96];
        std::snprintf(call, sizeof(call), "(valve-setting %.17g %.17g)", error, rate);
        enginetest::RunCommand(call);
        // After the reset of valve-setting the valve fact is the fourth.
        double ours = std::stod(enginetest::RunCommand("(maximum-defuzzify 3)"));
        oracle->getInputVariable("error")->setValue(error);
        oracle->getInputVariable("rate")->setValue(rate);
        oracle->process();
        double expected = oracle->getOutputVariable("valve")->getValue();
        EXPECT_NEAR(ours, expected, 2 * 100.0 / resolution) << "error " << error << ", rate " << rate;
    }
}

} // namespace
