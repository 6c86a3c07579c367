// fuzzylv.cpp: linguistic variables of fuzzy templates: their records, the
// parser of a fuzzy template's body, installing and removing a variable, and
// the lookups of terms and modifiers.
#include "fuzzylv.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "dffnxfun.h"
#include "evaluatn.h"
#include "expressn.h"
#include "extnfunc.h"
#include "fuzzyval.h"
#include "memalloc.h"
#include "moduldef.h"
#include "modulutl.h"
#include "pprint.h"
#include "prntutil.h"
#include "scanner.h"

// Turns the body of a fuzzy template into the record of a linguistic variable: a universe, a list
// of terms with their fuzzy sets and an optional list of modifiers. The parser reads the three
// parts in that order, because the sets are checked against the universe, and it rebuilds the
// template's pretty-print text token by token as it goes. A parsed variable holds no counts of its
// own until InstallFuzzyLv takes them; RemoveFuzzyLv gives them back and frees the records. The
// plain release functions serve a variable that was never installed. The checks of
// standard-function parameters get their messages and their reporter from the caller, so they are
// not tied to template parsing.
double UniverseTolerance(const struct universe *universe)
{
    double width = universe->to - universe->from;
    // A universe of 0 to 100 allows an overshoot of 0.000001, and one of 0 to 0.5 allows
    // 0.0000005, so a narrow universe keeps a margin small against its width.
    return (width >= 1.0) ? 1e-6 : width * 1e-6;
}

// Returns 1 to accept, or 0 after reporting. A value outside the universe by no more than the
// tolerance is accepted and moved onto the edge through *p1, so callers must go on with the
// changed value. For the PI function the first parameter is a width, which can be placed against
// the universe only once the centre is known; here it just has to be positive.
int CheckFirstStandardParameter(const struct universe *universe, short code, double *p1,
                                const struct standardSetMessages *messages,
                                FUZZY_MESSAGE_REPORTER report)
{
    const double tol = UniverseTolerance(universe);
    if (code == PI_FUNCTION_CODE) {
        if (*p1 > 0.0) return 1;
        report(messages->widthNotPositive);
        return 0;
    }
    // The checks are written so that a NaN (which a run-time set can compute)
    // fails them and is refused as out of range, not taken as a foot.
    if (!(*p1 >= universe->from)) {
        if (!(universe->from - *p1 <= tol)) {
            report(messages->firstTooSmall);
            return 0;
        }
        *p1 = universe->from;
    } else if (*p1 > universe->to) {
        if (*p1 - universe->to > tol) {
            report(messages->firstTooLarge);
            return 0;
        }
        *p1 = universe->to;
    }
    return 1;
}

// Must follow CheckFirstStandardParameter, whose adjusted *p1 it compares with. It may change
// either parameter: the width for PI, the second x otherwise.
int CheckSecondStandardParameter(const struct universe *universe, short code, double *p1,
                                 double *p2, const struct standardSetMessages *messages,
                                 FUZZY_MESSAGE_REPORTER report)
{
    const double from = universe->from, to = universe->to, tol = UniverseTolerance(universe);
    if (code == PI_FUNCTION_CODE) {
        // Both sides are checked, the right one after any adjustment of the
        // left, so that no x lies outside the universe.
        double centre = *p2, width = *p1;
        // The negated form refuses a NaN centre as well, since both comparisons fail for it.
        if (!((centre >= from) && (centre <= to))) {
            report(messages->centreOutOfRange);
            return 0;
        }
        // Over 0 to 100, centre 5 with width 10 would start at -5 and is refused. Centre 10 with
        // width 10.0000005 misses by less than the tolerance, so the width becomes 10 and the set
        // starts exactly at 0.
        if (centre - width < from) {
            if (from - (centre - width) > tol) {
                report(messages->spanTooSmall);
                return 0;
            }
            width = centre - from;
        }
        // The narrowed width only shrinks the span further, so this step cannot undo the fit on
        // the left.
        if (centre + width > to) {
            if (centre + width - to > tol) {
                report(messages->spanTooLarge);
                return 0;
            }
            width = to - centre;
        }
        *p1 = width;
        return 1;
    }
    if (*p2 - to > tol) {
        report(messages->secondTooLarge);
        return 0;
    }
    if (*p2 > to) *p2 = to;
    // Strictly above, and tested after both values were moved onto the edges, so a first parameter
    // moved to the upper edge leaves no valid second one. No lower bound is needed for the second:
    // the first is already at or above it. A NaN passes the two tests before and is refused here.
    if (!(*p2 > *p1)) {
        report(messages->secondNotAbove);
        return 0;
    }
    return 1;
}

// The deffunction of a modifier is counted through the handler record of
// deffunction calls, which owns its busy count.
static void CountDeffunction(DEFFUNCTION *deffunction, bool up)
{
    // A modifier built on a system function has no deffunction to count.
    if (deffunction == nullptr) return;
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(DEFFUNCTION_CALL);
    if (record == nullptr) return;
    if (up && (record->incrementBusyCount != nullptr)) record->incrementBusyCount(deffunction);
    if (!up && (record->decrementBusyCount != nullptr)) record->decrementBusyCount(deffunction);
}

// Takes the counts that RemoveFuzzyLv drops, so each installed variable needs exactly one removal.
// The names of the terms are not counted here, as they live inside the fuzzy values, while the
// names of modifiers are counted one by one.
void InstallFuzzyLv(struct fuzzyLv *lv)
{
    if (lv == nullptr) return;
    if (lv->universe->units != nullptr) lv->universe->units->count++;
    for (struct primary_term *term = lv->primaryTerms; term != nullptr; term = term->next) {
        IncrementFuzzyValueCount(term->fuzzyValue);
    }
    for (struct modifier *modifier = lv->modifiers; modifier != nullptr; modifier = modifier->next) {
        modifier->name->count++;
        CountDeffunction(modifier->deffunction, true);
    }
}

// For an installed variable only: it lowers counts that parsing alone does not leave behind. The
// record itself is freed as well, so lv must not be used afterwards.
void RemoveFuzzyLv(struct fuzzyLv *lv)
{
    if (lv == nullptr) return;
    // The units are reached through the universe record, so their reference has to be dropped
    // before that record is freed.
    if (lv->universe->units != nullptr) DropSymbolReference(lv->universe->units);
    ReleaseUniverse(lv->universe);
    for (struct primary_term *term = lv->primaryTerms; term != nullptr;) {
        // The link is read before the record goes back to the pool, after which it may no longer
        // be read.
        struct primary_term *next = term->next;
        DecrementFuzzyValueCount(term->fuzzyValue);
        FreePoolRecord(primary_term, term);
        term = next;
    }
    for (struct modifier *modifier = lv->modifiers; modifier != nullptr;) {
        struct modifier *next = modifier->next;
        DropSymbolReference(modifier->name);
        CountDeffunction(modifier->deffunction, false);
        FreePoolRecord(modifier, modifier);
        modifier = next;
    }
    FreePoolRecord(fuzzyLv, lv);
}

// Frees the record alone. The reference to the units is left as it is, because only installing
// raises it; RemoveFuzzyLv drops it separately.
void ReleaseUniverse(struct universe *universe)
{
    if (universe != nullptr) FreePoolRecord(universe, universe);
}

// Leaves the counts of the fuzzy values untouched, which is right for terms whose variable was
// never installed. For an installed one RemoveFuzzyLv must be used.
void ReleasePrimaryTermList(struct primary_term *terms)
{
    while (terms != nullptr) {
        struct primary_term *next = terms->next;
        FreePoolRecord(primary_term, terms);
        terms = next;
    }
}

// The counts on names and deffunctions are not lowered here. After a failed parse the parser's
// destructor gives back its holds on the deffunctions.
void ReleaseModifierList(struct modifier *modifiers)
{
    while (modifiers != nullptr) {
        struct modifier *next = modifiers->next;
        FreePoolRecord(modifier, modifiers);
        modifiers = next;
    }
}

// Compares symbol pointers, not texts, so the name must be an interned symbol and upper and lower
// case differ. The list keeps the order of the source, so of two terms with one name the earlier
// is found.
struct primary_term *FindPrimaryTerm(struct fuzzyLv *lv, SYMBOL_HN *name)
{
    for (struct primary_term *term = lv->primaryTerms; term != nullptr; term = term->next) {
        if (term->fuzzyValue->contents->name == name) return term;
    }
    return nullptr;
}

// Pointer comparison as in FindPrimaryTerm; null means the variable has no such modifier.
struct modifier *FindModifier(struct fuzzyLv *lv, SYMBOL_HN *name)
{
    for (struct modifier *modifier = lv->modifiers; modifier != nullptr; modifier = modifier->next) {
        if (modifier->name == name) return modifier;
    }
    return nullptr;
}

// Reads one token and keeps the saved text tidy: a blank goes before each token except right after
// "(" and before ")". The tokens of (10 1) are thus kept as "(10 1)". *afterOpen carries the state
// from one call to the next, so the same variable must be passed throughout.
void ScanFuzzyToken(const char *logicalName, struct scanToken *token, int *afterOpen)
{
    if (!*afterOpen) AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    // The blank and the ")" were added as two pieces, so both are taken back and a single ")" put
    // in their place. Directly after "(" no blank was added and there is nothing to take back.
    if ((token->type == RIGHT_PAREN) && !*afterOpen) {
        UndoPrettyPrintAppend();
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(")");
    }
    *afterOpen = (token->type == LEFT_PAREN);
}

namespace {

bool IsNumber(const struct scanToken &token)
{
    return (token.type == FLOAT) || (token.type == INTEGER);
}

// The token must have passed IsNumber, as whatever is not a float is read as an integer.
double NumberOf(const struct scanToken &token)
{
    return (token.type == FLOAT) ? ValueToDouble(token.value) : (double)ValueToLong(token.value);
}

bool IsSymbolOrString(const struct scanToken &token)
{
    return (token.type == SYMBOL) || (token.type == STRING);
}

bool TextIs(const struct scanToken &token, const char *text)
{
    return std::strcmp(ValueToString(token.value), text) == 0;
}

// Replaces the text of the last token read (a single piece) by another.
void RewriteLastPiece(const char *text)
{
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(text);
}

// Replaces the last token read together with the blank before it.
void RewriteLastToken(const char *text)
{
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(text);
}

// The texts are matched to the struct's fields by position, so their order must follow the
// struct's declaration.
const struct standardSetMessages TemplateMessages = {
    "Deftemplate (PI function 1st parameter must be positive)",
    "Deftemplate (s or z function 1st parameter out of range (too small))",
    "Deftemplate (s or z function 1st parameter out of range (too large))",
    "Deftemplate (pi function produces x values out of range)",
    "Deftemplate (pi function produces x values too small)",
    "Deftemplate (pi function produces x values too large)",
    "Deftemplate (S or Z function 2nd parameter out of range (too large))\n",
    "Deftemplate (s or z function 2nd parameter must be > 1st parameter)",
};

// The outcome of parsing one item of a list: an item, the list's end, or
// an error (already reported).
enum class Item { Parsed, End, Failed };

// A recursive-descent parser for a single template body. Between steps, token holds the last token
// read, and each method relies on where the one before it stopped. The object owns the partly
// built parts until Parse either hands them to a variable or releases them.
class TemplateParser {
  public:
    TemplateParser(const char *logicalName, struct scanToken *token) : input(logicalName), token(token) {}

    // The modifiers' deffunctions are held while the rest of the template is
    // read: a later modifier's trial call may try to delete or redefine one
    // of them. Installing the template counts them for good.
    ~TemplateParser()
    {
        for (DEFFUNCTION *deffunction : held) CountDeffunction(deffunction, false);
    }

    struct fuzzyLv *Parse()
    {
        struct fuzzyLv *lv = nullptr;
        // The first failing part stops the chain, and whatever was built by then is released
        // below; parts not reached are still null, which the release functions accept.
        if (ParseUniverse() && ParsePrimaryTermList() && ParseModifiers()) {
            lv = NewPoolRecord(fuzzyLv);
            lv->universe = universe;
            lv->primaryTerms = terms;
            lv->modifiers = modifiers;
            return lv;
        }
        ReleaseUniverse(universe);
        ReleasePrimaryTermList(terms);
        ReleaseModifierList(modifiers);
        return nullptr;
    }

  private:
    const char *input;
    struct scanToken *token;
    int afterOpen = 0;
    struct universe *universe = nullptr;
    struct primary_term *terms = nullptr;
    struct modifier *modifiers = nullptr;
    // Has one entry for each count taken, so a deffunction used by two modifiers appears twice and
    // is given back twice.
    std::vector<DEFFUNCTION *> held;

    void Next() { ScanFuzzyToken(input, token, &afterOpen); }

    // Returns false so that a check can report and leave in one statement.
    bool Fail(const char *message)
    {
        ReportSyntaxError(message);
        return false;
    }

    // The current token on entry is the lower bound, which is not checked here: the caller must
    // have seen that it is a number. On success the current token is the one after the universe
    // and its optional units.
    bool ParseUniverse()
    {
        // The heading put the first token of the body on a new line; the
        // universe stays on the template's first line.
        RewriteLastPiece(" ");
        AppendPrettyPrintText(token->printForm);
        double from = NumberOf(*token);
        Next();
        if (!IsNumber(*token)) return Fail("Deftemplate: Number Expected ('to' part of Universe)");
        double to = NumberOf(*token);
        // Equal bounds pass and give a universe of width 0, whose tolerance is 0 too.
        if (from > to) return Fail("Deftemplate: Invalid interval for Universe of Discourse");
        universe = NewPoolRecord(universe);
        universe->from = from;
        universe->to = to;
        universe->units = nullptr;
        Next();
        if (IsSymbolOrString(*token)) {
            // The symbol is stored without being counted; InstallFuzzyLv does that later.
            universe->units = (SYMBOL_HN *)token->value;
            Next();
        }
        return true;
    }

    bool ParsePrimaryTermList()
    {
        if (token->type != LEFT_PAREN) return Fail("Deftemplate (Expecting Fuzzy Term List)");
        RewriteLastToken("\n  (");
        // Always points at the null link ending the list, so a new term is hung on the end and the
        // source order is kept without walking the list.
        struct primary_term **last = &terms;
        for (;;) {
            Item item = ParsePrimaryTerm(last);
            if (item == Item::Parsed) {
                last = &(*last)->next;
                continue;
            }
            // The list is still null when it was empty or its first term failed; parsing fails in
            // both cases.
            if (terms == nullptr) Fail("Deftemplate (At least one primary term must be defined)");
            if ((item == Item::Failed) || (terms == nullptr)) return false;
            // Each term left a new line and two blanks after it, so with this extra blank the
            // closing ")" stands in the column where the terms begin.
            RewriteLastPiece(" )");
            return true;
        }
    }

    Item ParsePrimaryTerm(struct primary_term **slot)
    {
        Next();
        if (token->type == RIGHT_PAREN) return Item::End;
        if (token->type != LEFT_PAREN) return Failed("Deftemplate (Expected primary term)");
        Next();
        if (token->type != SYMBOL) return Failed("Deftemplate (Expected primary term name)");
        // Kept aside because reading the set overwrites the token.
        SYMBOL_HN *name = (SYMBOL_HN *)token->value;
        struct fuzzy_value *set = ParseTermFuzzySet();
        if (set == nullptr) return Item::Failed;
        // ParseTermFuzzySet stops on the token after the set description, which must be the term's
        // own ")".
        if (token->type != RIGHT_PAREN) {
            ReleaseFuzzyValue(set);
            return Failed("Deftemplate (expected ')' )");
        }
        AppendPrettyPrintText("\n  ");
        // The name has to be in the set before it is interned, since FindPrimaryTerm reads it from
        // the interned contents.
        set->name = name;
        struct primary_term *term = NewPoolRecord(primary_term);
        term->fuzzyValue = InternFuzzyValue(set);
        term->next = nullptr;
        // The term refers to the interned value, and the set built while parsing is no longer
        // needed. It has to be released on the failure path above as well.
        ReleaseFuzzyValue(set);
        *slot = term;
        return Item::Parsed;
    }

    Item Failed(const char *message)
    {
        ReportSyntaxError(message);
        return Item::Failed;
    }

    struct fuzzy_value *ParseTermFuzzySet()
    {
        Next();
        if (token->type != LEFT_PAREN) {
            Fail("Deftemplate (Fuzzy set description expected)");
            return nullptr;
        }
        if (universe == nullptr) {
            Fail("Deftemplate (Missing universe of discourse description)");
            return nullptr;
        }
        Next();
        // A number after the "(" means a list of points, anything else the name of a standard
        // function. Both parsers end with the token after the description as the current one.
        return IsNumber(*token) ? ParseSingletonList() : ParseTermStandardFunction();
    }

    // A list of (x y) pairs whose first x is the current token, through the
    // term's closing ")".
    struct fuzzy_value *ParseSingletonList()
    {
        const double tol = UniverseTolerance(universe);
        struct fuzzy_value *set = NewFuzzyValue(10);
        // Lies below the lower bound, so that a first point placed exactly on the bound passes the
        // test for increasing order.
        double previous = universe->from - 1.0;
        // Every refusal from here on goes through this, so the set is released on each error path.
        auto failed = [set, this](const char *message) -> struct fuzzy_value * {
            ReleaseFuzzyValue(set);
            Fail(message);
            return nullptr;
        };
        for (;;) {
            if (!IsNumber(*token)) return failed("Deftemplate (Number expected)");
            double x = NumberOf(*token);
            if (x < universe->from) {
                if (universe->from - x > tol) return failed("Deftemplate (X value out of range (too small))");
                x = universe->from;
            } else if (x > universe->to) {
                if (x - universe->to > tol) return failed("Deftemplate (X value out of range (too large))");
                x = universe->to;
            }
            // Tested after x was moved onto the edge. Over 0 to 100, a point at 100 followed by
            // one at 100.0000005 is refused, because the second becomes 100 too.
            if (x <= previous) return failed("Deftemplate (Singletons should be in increasing order)");
            Next();
            if (!IsNumber(*token)) return failed("Deftemplate (Number expected)");
            double y = NumberOf(*token);
            if (y < 0.0) {
                if (y < -1e-6) return failed("Deftemplate (Membership value must be >= 0.0)");
                y = 0.0;
            } else if (y > 1.0) {
                if (y - 1.0 > 1e-6) return failed("Deftemplate (Membership must be <= 1.0)");
                y = 1.0;
            }
            Next();
            if (token->type != RIGHT_PAREN) return failed("Deftemplate ( ')' expected)");
            // The arrays start with room for 10 points and grow by 10 when full, before the new
            // point is stored.
            if (set->n == set->maxn) GrowFuzzyValue(set, set->maxn + 10);
            set->x[set->n] = x;
            set->y[set->n] = y;
            set->n++;
            previous = x;
            Next();
            // The end of input also ends the list here; ParsePrimaryTerm then refuses it, as it is
            // not the ")" it expects.
            if ((token->type == RIGHT_PAREN) || (token->type == END_OF_INPUT)) return set;
            if (token->type != LEFT_PAREN) return failed("Deftemplate ( '(' expected)");
            Next();
        }
    }

    // (S p1 p2), (Z p1 p2) or (PI width centre) from the function's name.
    struct fuzzy_value *ParseTermStandardFunction()
    {
        if (!IsSymbolOrString(*token)) {
            Fail("Deftemplate (Fuzzy standard function expected)");
            return nullptr;
        }
        short code;
        if (TextIs(*token, "S") || TextIs(*token, "s")) {
            code = S_FUNCTION_CODE;
        } else if (TextIs(*token, "Z") || TextIs(*token, "z")) {
            code = Z_FUNCTION_CODE;
        } else if (TextIs(*token, "PI") || TextIs(*token, "pi")) {
            code = PI_FUNCTION_CODE;
        } else {
            Fail("Deftemplate (Fuzzy standard function name expected)");
            return nullptr;
        }
        Next();
        if (!IsNumber(*token)) {
            Fail("Deftemplate (Number expected)");
            return nullptr;
        }
        double p1 = NumberOf(*token);
        // The check may move p1 onto the universe's edge, and the second check and the set then
        // use the moved value.
        if (!CheckFirstStandardParameter(universe, code, &p1, &TemplateMessages, ReportSyntaxError)) return nullptr;
        Next();
        if (!IsNumber(*token)) {
            Fail("Deftemplate (Number expected for standard function parameter)");
            return nullptr;
        }
        double p2 = NumberOf(*token);
        if (!CheckSecondStandardParameter(universe, code, &p1, &p2, &TemplateMessages, ReportSyntaxError)) {
            return nullptr;
        }
        Next();
        if (token->type != RIGHT_PAREN) {
            Fail("Deftemplate ( ')' expected)");
            return nullptr;
        }
        // The parameters have fixed places: PI passes its width second and its centre third, while
        // S and Z pass their two x values first and third. The place not used gets 0.0.
        struct fuzzy_value *set = (code == PI_FUNCTION_CODE) ? BuildStandardFuzzySet(0.0, p1, p2, code)
                                                             : BuildStandardFuzzySet(p1, 0.0, p2, code);
        // Steps past the function's ")" so that ParsePrimaryTerm finds the term's own ")", as it
        // does after a list of points.
        Next();
        return set;
    }

    // An optional modifier list, then the template's closing ")".
    bool ParseModifiers()
    {
        // The current token on entry is the ")" of the term list. What follows is either the "("
        // of a modifier list or the template's closing ")".
        Next();
        if (token->type == LEFT_PAREN) {
            RewriteLastToken("\n  (");
            struct modifier **last = &modifiers;
            for (;;) {
                Item item = ParseModifier(last);
                if (item == Item::Failed) return false;
                if (item == Item::End) break;
                last = &(*last)->next;
            }
            RewriteLastPiece(" )");
            Next();
        }
        if (token->type != RIGHT_PAREN) return Fail("Deftemplate (Closing ')' for deftemplate expected)");
        // Puts the closing ")" of the template on a line of its own, in place of the one just
        // scanned.
        RewriteLastPiece("\n)\n");
        return true;
    }

    Item ParseModifier(struct modifier **slot)
    {
        Next();
        if (token->type == RIGHT_PAREN) return Item::End;
        if (token->type != LEFT_PAREN) return Failed("Deftemplate (Expected modifier pattern to begin with a '(' )");
        Next();
        if (token->type == RIGHT_PAREN) return Item::End;
        if (token->type != SYMBOL) return Failed("Deftemplate (Expected fuzzy modifier name)");
        if (ScopeSeparatorPosition(ValueToString(token->value)) != 0) {
            ReportBadModuleSpecifier();
            return Item::Failed;
        }
        SYMBOL_HN *name = (SYMBOL_HN *)token->value;
        Next();
        if (!IsSymbolOrString(*token)) return Failed("Deftemplate (expecting function name)");
        struct modifier *modifier = NewPoolRecord(modifier);
        // The fields are all set before the lookup, which fills in just one of function and
        // deffunction; the other has to stay null.
        modifier->name = name;
        modifier->function = nullptr;
        modifier->deffunction = nullptr;
        modifier->next = nullptr;
        // The lookup has already reported its error, so the record is freed and no second message
        // given.
        if (!FindModifierFunction(ValueToString(token->value), modifier)) {
            FreePoolRecord(modifier, modifier);
            return Item::Failed;
        }
        Next();
        // The deffunction may already be counted at this point. Freeing the record does not lose
        // that count, since held still has the entry and the destructor gives it back.
        if (token->type != RIGHT_PAREN) {
            FreePoolRecord(modifier, modifier);
            return Failed("Deftemplate ( ')' expected)");
        }
        AppendPrettyPrintText("\n  ");
        *slot = modifier;
        return Item::Parsed;
    }

    // A deffunction of one parameter that maps 0.0 to a float, else a
    // system function of one float argument and a float result. A
    // deffunction declared without actions is not tried: a saved file
    // declares every deffunction by its parameters before its templates and
    // gives the bodies later, and each use of the modifier checks its result.
    bool FindModifierFunction(const char *name, struct modifier *modifier)
    {
        // Deffunctions are looked up first, so one hides a system function of the same name. If it
        // proves unsuitable the parse fails, without trying the system function.
        DEFFUNCTION *deffunction = LookupVisibleDeffunction(name);
        if (deffunction != nullptr) {
            if ((deffunction->minNumberOfParameters != 1) || (deffunction->maxNumberOfParameters != 1)) {
                return Fail("Deftemplate (modifier function requires exactly 1 arg)");
            }
            if (!DeclaredWithoutActions(deffunction) && !TrialCallReturnsFloat(deffunction)) {
                return Fail("Deftemplate (modifier function must accept and return FLOAT)");
            }
            modifier->deffunction = deffunction;
            CountDeffunction(deffunction, true);
            held.push_back(deffunction);
            return true;
        }
        struct FunctionDefinition *function = LookupFunction(name);
        if (function == nullptr) return Fail("Deftemplate (undefined function)");
        // Just these three restriction texts are accepted, and a function registered without
        // restrictions is refused. One registered like get-u-from, with result 'd' but "11z",
        // fails on its argument although its result would do.
        const char *restrictions = function->restrictions;
        bool floatArgument = (restrictions != nullptr) &&
                             ((std::strcmp(restrictions, "11f") == 0) || (std::strcmp(restrictions, "11d") == 0) ||
                              (std::strcmp(restrictions, "11n") == 0));
        bool floatResult = (function->returnValueType == 'f') || (function->returnValueType == 'd');
        if (!floatArgument || !floatResult) {
            return Fail("Deftemplate (modifier function must have float arg and return type)");
        }
        modifier->function = function;
        return true;
    }

    // An empty body is kept as the constant FALSE alone.
    static bool DeclaredWithoutActions(const DEFFUNCTION *deffunction)
    {
        const struct expr *code = deffunction->code;
        return (code == nullptr) ||
               ((code->type == SYMBOL) && (code->value == FalseAtom) && (code->argList == nullptr));
    }

    // Builds the call of the deffunction with the argument 0.0 and evaluates it for real, so
    // whatever its actions do happens while the template is being parsed.
    static bool TrialCallReturnsFloat(DEFFUNCTION *deffunction)
    {
        struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(DEFFUNCTION_CALL);
        if ((record == nullptr) || (record->evaluate == nullptr)) return false;
        struct expr *call = NewExpressionNode(DEFFUNCTION_CALL, deffunction);
        call->argList = NewExpressionNode(FLOAT, InternFloat(0.0));
        // The evaluation finds its arguments through the current call expression, so the trial
        // call takes its place for the moment and the one before is put back afterwards.
        struct expr *saved = CurrentCallExpression;
        CurrentCallExpression = call;
        // What the trial call scans stays out of the template's text.
        int saving = GetPrettyPrintSaving();
        SetPrettyPrintSaving(0);
        DATA_OBJECT result;
        // The result is looked at only if the evaluation succeeded. An integer result is refused,
        // and so is a NaN, although it has the type of a float.
        bool ok = record->evaluate(deffunction, &result) && (result.type == FLOAT) &&
                  !std::isnan(ValueToDouble(result.value));
        SetPrettyPrintSaving(saving);
        CurrentCallExpression = saved;
        // Freed only after the current call has been restored, so that CurrentCallExpression never
        // points into a freed tree.
        FreeExpressionTree(call);
        return ok;
    }
};

} // namespace

// Returns a variable that is not yet installed, or null with *error set to 1. Success leaves
// *error as it was, so the caller must clear it first.
struct fuzzyLv *ParseFuzzyDeftemplate(const char *logicalName, struct scanToken *token, int *error)
{
    // The temporary parser is destroyed at the end of this statement, so its holds on the
    // deffunctions end before the variable is returned; from then on it is InstallFuzzyLv that
    // counts them.
    struct fuzzyLv *lv = TemplateParser(logicalName, token).Parse();
    if (lv == nullptr) *error = 1;
    return lv;
}
