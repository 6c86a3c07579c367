// fuzzycom.cpp: the fuzzy language functions, defuzzification and the
// printing of fuzzy values.
#include "fuzzycom.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "argacces.h"
#include "certainty.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "fuzzylv.h"
#include "prntutil.h"
#include "router.h"
#include "tmpltdef.h"

// Gives the rule language its functions for reading and defuzzifying fuzzy facts, and prints fuzzy
// values for listings and saved fact files. A call goes from its registered name to a small
// wrapper, which has its arguments checked and its fact found, then takes the set from the fact
// and the universe from the fact's template. When the fact or the point index is refused, the
// wrapper returns a neutral result and the evaluation-error flag tells the caller that it means
// nothing. The numeric functions below the wrappers work on plain point arrays and bounds and know
// nothing of facts. Printing depends on one shared switch, SaveFactsInProgress, which selects
// between the listed and the saved form.
void InitFuzzyExtensions(void)
{
    RegisterFuzzyFunctions();
    FillStandardFunctionTables();
}

// The defuzzifiers and get-u-from and get-u-to give doubles: their results
// print in full, as moment-defuzzify of (10 1) (20 0) over 0 to 100 does
// (7.777777777777778).
void RegisterFuzzyFunctions(void)
{
    RegisterRestrictedFunction("moment-defuzzify", 'd', NELKO_FN(moment_defuzzify), "moment_defuzzify", "11z");
    RegisterRestrictedFunction("maximum-defuzzify", 'd', NELKO_FN(maximum_defuzzify), "maximum_defuzzify", "11z");
    RegisterRestrictedFunction("get-u", 'w', NELKO_FN(getu), "getu", "11z");
    RegisterRestrictedFunction("get-u-from", 'd', NELKO_FN(getu_from), "getu_from", "11z");
    RegisterRestrictedFunction("get-u-to", 'd', NELKO_FN(getu_to), "getu_to", "11z");
    RegisterRestrictedFunction("get-u-units", 'w', NELKO_FN(getu_units), "getu_units", "11z");
    RegisterRestrictedFunction("get-fs", 'w', NELKO_FN(get_fs), "get_fs", "11z");
    RegisterRestrictedFunction("get-fs-length", 'i', NELKO_FN(get_fs_length), "get_fs_length", "11z");
    RegisterRestrictedFunction("get-fs-x", 'd', NELKO_FN(get_fs_x), "get_fs_x", "22*zi");
    RegisterRestrictedFunction("get-fs-y", 'd', NELKO_FN(get_fs_y), "get_fs_y", "22*zi");
}

namespace {

void ReportMissingFuzzyFact(int32_t index)
{
    // The longest 32-bit index, -2147483648, gives "f-" and 11 characters, 14 bytes with the
    // terminator, so the text is not cut.
    char name[24];
    std::snprintf(name, sizeof(name), "f-%ld", (long)index);
    ReportCannotFind("fuzzy fact", name);
}

} // namespace

struct factRecord *GetFuzzyFactArgument(int position, const char *functionName)
{
    DATA_OBJECT value;
    RtnUnknown(position, &value);
    // The failed evaluation has already raised the flag, and value may hold nothing usable, so it
    // is not examined.
    if (EvaluationErrorFlag) return nullptr;
    struct factRecord *fact = nullptr;
    if (value.type == INTEGER) {
        int32_t index = ValueToLong(value.value);
        if (index < 0) {
            ReportArgumentTypeError(functionName, position, "fact-index must be positive");
            return nullptr;
        }
        // An index is looked up by walking the fact list from its start, so the cost grows with
        // the number of facts; a fact address skips this walk.
        for (fact = NextFact(nullptr); fact != nullptr; fact = NextFact(fact)) {
            if (fact->factIndex == index) break;
        }
        if (fact == nullptr) {
            ReportMissingFuzzyFact(index);
            return nullptr;
        }
    } else if (value.type == FACT_ADDRESS) {
        fact = (struct factRecord *)value.value;
        // A retracted fact has let go of its set, and its template may be
        // gone: it is found no more than by its index.
        if (fact->garbage) {
            ReportMissingFuzzyFact(fact->factIndex);
            return nullptr;
        }
    }
    // Only a fact of a fuzzy template holds a set; a fact without fields
    // (such as initial-fact) has no first field to read.
    if ((fact == nullptr) || (fact->deftemplate->fuzzyLv == nullptr) || (fact->fields->fieldCount < 1) ||
        (fact->fields->fields[0].type != FUZZY_VALUE) || (fact->fields->fields[0].value == nullptr)) {
        // An argument that is neither an integer nor a fact address also ends here, because fact
        // is then still null.
        ReportArgumentTypeError(functionName, position, "fact-index or fact-address of fuzzy fact");
        return nullptr;
    }
    return fact;
}

namespace {

// The fuzzy fact of the one argument of a function, or null after the
// argument-count or argument error, with the evaluation-error flag set.
struct factRecord *FuzzyFactOfCall(const char *functionName, int arguments)
{
    if (VerifyArgumentCount(functionName, EXACTLY, arguments) == -1) return nullptr;
    struct factRecord *fact = GetFuzzyFactArgument(1, functionName);
    if (fact == nullptr) FlagEvaluationError(1);
    return fact;
}

// Valid only for a fact that GetFuzzyFactArgument accepted, since the first field is read
// unchecked. The set still belongs to the fact's value: callers read it and must not release it.
struct fuzzy_value *SetOf(struct factRecord *fact)
{
    return ((FUZZY_VALUE_HN *)fact->fields->fields[0].value)->contents;
}

// The universe hangs on the template's linguistic variable, so all facts of one template share it.
struct universe *UniverseOf(struct factRecord *fact)
{
    return fact->deftemplate->fuzzyLv->universe;
}

// The text of a printf-style format, measured first, so any number fits.
template <class... Numbers> std::string Formatted(const char *format, Numbers... numbers)
{
    int length = std::snprintf(nullptr, 0, format, numbers...);
    std::string text((size_t)length, '\0');
    // The extra byte is the string's own terminator place. Universe bounds 0 and 100 without units
    // give "0.00 - 100.00", measured as 13 characters and then written with room for 14 bytes.
    std::snprintf(text.data(), text.size() + 1, format, numbers...);
    return text;
}

// The point of the given index (argument 2) of the set, or -1 after the
// argument error or the range error.
int32_t PointIndexArgument(const char *functionName, struct fuzzy_value *set)
{
    DATA_OBJECT value;
    if (!VerifyArgumentType(functionName, 2, INTEGER_OR_FLOAT, &value)) return -1;
    int32_t index = (value.type == INTEGER) ? ValueToLong(value.value) : FloatToInteger(ValueToDouble(value.value));
    // Points count from 0: a set of three points takes 0, 1 and 2 and refuses 3. A float argument
    // is converted to an integer first, so the range check applies to the converted number.
    if ((index < 0) || (index >= set->n)) {
        WriteToLogicalName(LN_WERROR, "Function ");
        WriteToLogicalName(LN_WERROR, functionName);
        WriteToLogicalName(LN_WERROR, ", index out of range\n");
        FlagEvaluationError(1);
        return -1;
    }
    return index;
}

// Each text is measured before it is written, so that no universe or set,
// however wide its numbers, is cut short.
std::string UniverseToString(const struct universe *universe)
{
    if (universe->units != nullptr) {
        return Formatted("%.2f - %.2f %s", universe->from, universe->to, ValueToString(universe->units));
    }
    return Formatted("%.2f - %.2f", universe->from, universe->to);
}

// The points (10 1) and (20 0) give "(10.000, 1.000) (20.000, 0.000) ", with a blank after the
// last pair. Numbers are rounded to three places here, while get-fs-x and get-fs-y return them in
// full.
std::string fs_to_string(const struct fuzzy_value *set)
{
    std::string text;
    for (int32_t i = 0; i < set->n; i++) text += Formatted("(%.3f, %.3f) ", set->x[i], set->y[i]);
    return text;
}

} // namespace

double moment_defuzzify(void)
{
    struct factRecord *fact = FuzzyFactOfCall("moment-defuzzify", 1);
    if (fact == nullptr) return 0.0;
    return MomentDefuzzify(SetOf(fact), UniverseOf(fact)->from, UniverseOf(fact)->to);
}

double maximum_defuzzify(void)
{
    struct factRecord *fact = FuzzyFactOfCall("maximum-defuzzify", 1);
    if (fact == nullptr) return 0.0;
    return MaximumDefuzzify(SetOf(fact), UniverseOf(fact)->from, UniverseOf(fact)->to);
}

void *getu(void)
{
    struct factRecord *fact = FuzzyFactOfCall("get-u", 1);
    if (fact == nullptr) return InternSymbol("");
    return InternSymbol(UniverseToString(UniverseOf(fact)).c_str());
}

double getu_from(void)
{
    struct factRecord *fact = FuzzyFactOfCall("get-u-from", 1);
    return (fact == nullptr) ? 0.0 : UniverseOf(fact)->from;
}

double getu_to(void)
{
    struct factRecord *fact = FuzzyFactOfCall("get-u-to", 1);
    return (fact == nullptr) ? 0.0 : UniverseOf(fact)->to;
}

void *getu_units(void)
{
    struct factRecord *fact = FuzzyFactOfCall("get-u-units", 1);
    // A universe without units gives the same result as a refused fact; the evaluation-error flag
    // is what tells the two apart.
    if ((fact == nullptr) || (UniverseOf(fact)->units == nullptr)) return InternSymbol("");
    return UniverseOf(fact)->units;
}

void *get_fs(void)
{
    struct factRecord *fact = FuzzyFactOfCall("get-fs", 1);
    if (fact == nullptr) return InternSymbol("");
    return InternSymbol(fs_to_string(SetOf(fact)).c_str());
}

int get_fs_length(void)
{
    struct factRecord *fact = FuzzyFactOfCall("get-fs-length", 1);
    return (fact == nullptr) ? 0 : (int)SetOf(fact)->n;
}

double get_fs_x(void)
{
    struct factRecord *fact = FuzzyFactOfCall("get-fs-x", 2);
    if (fact == nullptr) return 0.0;
    int32_t index = PointIndexArgument("get-fs-x", SetOf(fact));
    // The negative index marks an error already reported, so the array must not be read with it.
    return (index < 0) ? 0.0 : SetOf(fact)->x[index];
}

double get_fs_y(void)
{
    struct factRecord *fact = FuzzyFactOfCall("get-fs-y", 2);
    if (fact == nullptr) return 0.0;
    int32_t index = PointIndexArgument("get-fs-y", SetOf(fact));
    return (index < 0) ? 0.0 : SetOf(fact)->y[index];
}

// Triangles and rectangles get their own branches, the rest the general formula. From (10 1) to
// (20 0) the width is 10, the centroid 10 + 10/3 = 13.33 and the area 5. Two zero heights must be
// caught first, as the general formula would divide by their sum; the centroid 0 given then does
// no harm, because the caller multiplies it by the area 0.
void TrapezoidMoment(double x1, double y1, double x2, double y2, long double *centroid,
                     long double *area)
{
    long double w = (long double)x2 - (long double)x1;
    if ((y1 == 0.0) && (y2 == 0.0)) {
        *centroid = 0.0L;
        *area = 0.0L;
    } else if (y1 == y2) {
        *centroid = ((long double)x1 + (long double)x2) * 0.5L;
        *area = w * y1;
    } else if (y1 == 0.0) {
        *centroid = x1 + w * 2.0L / 3.0L;
        *area = w * 0.5L * y2;
    } else if (y2 == 0.0) {
        *centroid = x1 + w / 3.0L;
        *area = w * 0.5L * y1;
    } else {
        // From (0 1) to (10 0.5) the sum is 1.5, so the centroid is 10 * 2 * (0.5 + 0.5) / 4.5 =
        // 4.44 and the area 10 * 0.5 * 1.5 = 7.5.
        long double sum = (long double)y1 + (long double)y2;
        *centroid = x1 + w * 2.0L * (0.5L * y1 + y2) / (3.0L * sum);
        *area = w * 0.5L * sum;
    }
}

double MomentDefuzzify(const struct fuzzy_value *value, double from, double to)
{
    const int32_t n = value->n;
    const double *x = value->x, *y = value->y;
    if (n < 2) return (from + to) / 2.0;

    long double moment = 0.0L, area = 0.0L;
    // The first membership is taken to hold from the universe's lower edge up to the first point.
    // For (10 1) (20 0) over 0 to 100 this adds area 10 at centre 5; the triangle adds 5 at 13.33,
    // so the result is 116.67 / 15 = 7.78.
    if ((y[0] != 0.0) && (x[0] != from)) {
        long double piece = ((long double)x[0] - from) * y[0];
        area += piece;
        moment += piece * (((long double)x[0] + from) / 2.0L);
    }
    for (int32_t i = 1; i < n; i++) {
        long double centroid, piece;
        TrapezoidMoment(x[i - 1], y[i - 1], x[i], y[i], &centroid, &piece);
        area += piece;
        moment += centroid * piece;
    }
    if ((y[n - 1] != 0.0) && (x[n - 1] < to)) {
        long double piece = ((long double)to - x[n - 1]) * y[n - 1];
        area += piece;
        moment += piece * (((long double)x[n - 1] + to) / 2.0L);
    }
    // Reached when all memberships are 0; the division below would then be 0 by 0.
    if (area == 0.0L) return (from + to) / 2.0;
    return (double)(moment / area);
}

double MaximumDefuzzify(const struct fuzzy_value *value, double from, double to)
{
    const int32_t n = value->n;
    const double *x = value->x, *y = value->y;
    double m = 0.0;
    for (int32_t i = 0; i < n; i++) {
        if (y[i] > m) m = y[i];
    }
    // This also guards the array reads below: y[1] and y[n - 2] need at least two points. An empty
    // set leaves m at 0 and returns here too.
    if ((m == 0.0) || (n == 1)) return (from + to) / 2.0;

    long double sum = 0.0L;
    long count = 0;
    auto add = [&sum, &count](double position) {
        sum += position;
        count++;
    };
    // The flat stretch left of the first point is a plateau starting at the universe's edge. The
    // first point is added as its other end only if the membership changes after it. (10 1) (20 0)
    // over 0 to 100 adds 0 and 10, mean 5.
    if (y[0] == m) {
        add(from);
        if ((x[0] != from) && (y[1] != m)) add(x[0]);
    }
    // A point with the maximum on both sides lies inside a plateau and is skipped, so extra points
    // along a plateau do not shift the mean. (10 0) (20 1) (30 1) (40 0) adds 20 and 30, mean 25.
    for (int32_t i = 1; i < n - 1; i++) {
        if ((y[i] == m) && ((y[i - 1] != m) || (y[i + 1] != m))) add(x[i]);
    }
    if (y[n - 1] == m) {
        if ((x[n - 1] != to) && (y[n - 2] != m)) add(x[n - 1]);
        add(to);
    }
    // The count cannot be 0 here: the maximum belongs to some point, and its plateau either ends
    // at an inner point or reaches one end of the set.
    return (double)(sum / count);
}

short SaveFactsInProgress = 0;

namespace {

// A saved point is written as it is listed, unless that text would read back
// as another number: two points a few units in the last place apart would
// otherwise be saved with one x, and the file could not be loaded.
void WriteSavedFloat(const char *logicalName, double number)
{
    WriteToLogicalName(logicalName, ExactFloatText(number));
}

} // namespace

// A listing shows the name, the closing ")" and the factor, then the points. A saved fact has one
// or the other: the name with ")" and the factor for a named set, or the points followed by the
// factor for an unnamed one.
void PrintFuzzyValue(const char *logicalName, struct fuzzy_value *value, double certainty)
{
    bool unnamed = (value->name == nullptr) || (std::strcmp(ValueToString(value->name), "???") == 0);
    bool saving = SaveFactsInProgress != 0;

    WriteToLogicalName(logicalName, " ");
    if (!saving || !unnamed) {
        if (value->name != nullptr) WriteToLogicalName(logicalName, ValueToString(value->name));
        WriteToLogicalName(logicalName, ")");
        PrintCertaintyFactor(logicalName, certainty);
    }
    if (!saving) WriteToLogicalName(logicalName, "\n\t( ");
    if (!saving || unnamed) {
        void (*writeNumber)(const char *, double) = saving ? WriteSavedFloat : WriteFloat;
        for (int i = 0; i < value->n; i++) {
            // A new line is begun before the sixth point, the eleventh and so on, giving five
            // points a line.
            if ((i > 0) && (i % 5 == 0)) WriteToLogicalName(logicalName, "\n\t  ");
            WriteToLogicalName(logicalName, "(");
            writeNumber(logicalName, value->x[i]);
            WriteToLogicalName(logicalName, " ");
            writeNumber(logicalName, value->y[i]);
            WriteToLogicalName(logicalName, ") ");
        }
        WriteToLogicalName(logicalName, " )\n");
    }
    if (saving && unnamed) PrintCertaintyFactor(logicalName, certainty);
}
