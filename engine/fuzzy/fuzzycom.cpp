// fuzzycom.cpp: the fuzzy language functions, defuzzification and the
// printing of fuzzy values.
#include "fuzzycom.h"

#include <cstring>

#include "certainty.h"
#include "evaluatn.h"
#include "prntutil.h"
#include "router.h"

void InitFuzzyExtensions(void)
{
    FillStandardFunctionTables();
}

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
    if ((m == 0.0) || (n == 1)) return (from + to) / 2.0;

    long double sum = 0.0L;
    long count = 0;
    auto add = [&sum, &count](double position) {
        sum += position;
        count++;
    };
    if (y[0] == m) {
        add(from);
        if ((x[0] != from) && (y[1] != m)) add(x[0]);
    }
    for (int32_t i = 1; i < n - 1; i++) {
        if ((y[i] == m) && ((y[i - 1] != m) || (y[i + 1] != m))) add(x[i]);
    }
    if (y[n - 1] == m) {
        if ((x[n - 1] != to) && (y[n - 2] != m)) add(x[n - 1]);
        add(to);
    }
    return (double)(sum / count);
}

short SaveFactsInProgress = 0;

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
        for (int i = 0; i < value->n; i++) {
            if ((i > 0) && (i % 5 == 0)) WriteToLogicalName(logicalName, "\n\t  ");
            WriteToLogicalName(logicalName, "(");
            WriteFloat(logicalName, value->x[i]);
            WriteToLogicalName(logicalName, " ");
            WriteFloat(logicalName, value->y[i]);
            WriteToLogicalName(logicalName, ") ");
        }
        WriteToLogicalName(logicalName, " )\n");
    }
    if (saving && unnamed) PrintCertaintyFactor(logicalName, certainty);
}
