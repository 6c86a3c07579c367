// emathfun.cpp: the extended mathematical functions. Every one-argument
// function works on a double (an integer argument is converted first) and
// answers 0.0 after an error; mod keeps integers integral and round gives an
// integer.
#include "emathfun.h"

#include <cmath>
#include <cstdint>

#include "argacces.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"

namespace
{
// A denominator strictly inside (-1e-15, 1e-15) counts as zero.
constexpr double SINGULARITY_TOLERANCE = 1e-15;
// Below this magnitude a reciprocal overflows (csch, coth) or acot is pi/2.
constexpr double RECIPROCAL_OVERFLOW_BOUND = 1e-25;
constexpr double PI = 3.141592653589793;
constexpr double HALF_PI = 1.5707963267948966;
// A right angle is 90 degrees or 100 grads, hence 0.9.
constexpr double DEGREES_PER_GRAD = 0.9;

// Checks the count, then asks for a FLOAT, which also turns an integer argument into a double. On
// failure it returns false and leaves *number unset, so the caller must not read it.
bool GetSingleNumericArgument(const char *name, double *number)
{
  if (VerifyArgumentCount(name, EXACTLY, 1) == -1) return false;
  DATA_OBJECT value;
  if (!VerifyArgumentType(name, 1, FLOAT, &value)) return false;
  *number = ValueToDouble(value.value);
  return true;
}

// Both ends belong to the range, and b must not be negative, or nothing would fit.
bool IsWithinBound(double a, double b)
{
  return (-b <= a) && (a <= b);
}

// Puts the name between the two pieces of text, as in "Domain error for acos function.", then sets
// both the halt flag and the evaluation error so that execution stops.
void ReportMathError(int number, const char *lead, const char *name, const char *tail)
{
  WriteErrorHeader("EMATHFUN", number, 0);
  WriteToLogicalName(LN_WERROR, lead);
  WriteToLogicalName(LN_WERROR, name);
  WriteToLogicalName(LN_WERROR, tail);
  SetHaltFlag(1);
  FlagEvaluationError(1);
}

// This and the next two helpers return 0.0 so that a check can report and answer in a single
// return statement.
double ReportMathDomainError(const char *name)
{
  ReportMathError(1, "Domain error for ", name, " function.\n");
  return 0.0;
}

double ReportMathArgumentOverflow(const char *name)
{
  ReportMathError(2, "Argument overflow for ", name, " function.\n");
  return 0.0;
}

double ReportMathSingularity(const char *name)
{
  ReportMathError(3, "Singularity at asymptote in ", name, " function.\n");
  return 0.0;
}

// The ends do not count as zero: exactly 1e-15 is still accepted as a denominator.
bool NearZero(double denominator)
{
  return (-SINGULARITY_TOLERANCE < denominator) && (denominator < SINGULARITY_TOLERANCE);
}

// Lets log(2x) be taken as log(x) + ln 2, so that doubling a value near the top of the double
// range cannot overflow.
constexpr double LN_2 = 0.6931471805599453;

// The closed formulas. Where the square in them overflows (|x| beyond about
// 1e154, or 1/|x| for asech and acsch) the sum under the logarithm is 2|x| (or
// 2/|x|) to double precision, so the logarithm is taken of that; otherwise an
// ordinary number would give inf. asinh and acsch are odd: they are computed
// on |x| and take its sign back, since the sum cancels to 0 for a negative
// argument (asinh of -1e8 gave -inf, of -1e200 +inf).
double ComputeAcosh(double x)
{
  // For 1e200 the square is infinite, so the answer is 460.517 + 0.693 = 461.210.
  if (std::isinf(x * x)) return std::log(x) + LN_2;
  // AcoshFunction admits only x >= 1, which keeps the root's argument from going negative; x = 1
  // gives log(1) = 0.
  return std::log(x + std::sqrt(x * x - 1.0));
}
double ComputeAsinh(double x)
{
  // Recurses once at most, since -x is then positive.
  if (x < 0.0) return -ComputeAsinh(-x);
  if (std::isinf(x * x)) return std::log(x) + LN_2;
  return std::log(x + std::sqrt(x * x + 1.0));
}
// Needs -1 < x < 1, which keeps both the numerator and the denominator positive. For 0.5 it is
// half of log(1.5 / 0.5), about 0.549.
double ComputeAtanh(double x) { return 0.5 * std::log((1.0 + x) / (1.0 - x)); }
double ComputeAsech(double x)
{
  // Also catches a square that underflows to 0, since 1.0 / 0.0 is infinite. For 1e-200 the answer
  // is 0.693 + 460.517 = 461.210. The argument must lie in (0, 1], as AsechFunction ensures.
  if (std::isinf(1.0 / (x * x))) return LN_2 - std::log(x);
  return std::log(1.0 / x + std::sqrt(1.0 / (x * x) - 1.0));
}
double ComputeAcsch(double x)
{
  // Zero is not negative and would go on to the division, so AcschFunction turns it away
  // beforehand.
  if (x < 0.0) return -ComputeAcsch(-x);
  if (std::isinf(1.0 / (x * x))) return LN_2 - std::log(x);
  return std::log(1.0 / x + std::sqrt(1.0 / (x * x) + 1.0));
}
// Needs |x| > 1, where numerator and denominator have the same sign. For 2 it is half of log(3 /
// 1), about 0.549.
double ComputeAcoth(double x) { return 0.5 * std::log((x + 1.0) / (x - 1.0)); }
}  // namespace

// Computes a one-argument function of `name` on its argument as a double, or
// answers 0.0 when the argument check failed (it has reported the error).
template <typename Compute>
static double WithNumericArgument(const char *name, Compute compute)
{
  double x;
  // The early return also keeps x from being read before it has a value.
  if (!GetSingleNumericArgument(name, &x)) return 0.0;
  return compute(x);
}

double CosFunction(void)
{
  return WithNumericArgument("cos", [](double x) { return std::cos(x); });
}

double SinFunction(void)
{
  return WithNumericArgument("sin", [](double x) { return std::sin(x); });
}

double TanFunction(void)
{
  // Built from sine and cosine so that the denominator can be tested. The double nearest pi/2 has
  // a cosine of about 6e-17, not 0, and only the tolerance makes it a singularity.
  return WithNumericArgument("tan", [](double x) {
    double c = std::cos(x);
    if (NearZero(c)) return ReportMathSingularity("tan");
    return std::sin(x) / c;
  });
}

double SecFunction(void)
{
  return WithNumericArgument("sec", [](double x) {
    double c = std::cos(x);
    if (NearZero(c)) return ReportMathSingularity("sec");
    return 1.0 / c;
  });
}

double CscFunction(void)
{
  return WithNumericArgument("csc", [](double x) {
    // The sine is near zero around each multiple of pi; for the double nearest pi it is about
    // 1.2e-16, which the tolerance catches.
    double s = std::sin(x);
    if (NearZero(s)) return ReportMathSingularity("csc");
    return 1.0 / s;
  });
}

double CotFunction(void)
{
  return WithNumericArgument("cot", [](double x) {
    double s = std::sin(x);
    if (NearZero(s)) return ReportMathSingularity("cot");
    return std::cos(x) / s;
  });
}

double AcosFunction(void)
{
  return WithNumericArgument("acos", [](double x) {
    // The ends are allowed: 1 gives 0 and -1 gives pi.
    if (x > 1.0 || x < -1.0) return ReportMathDomainError("acos");
    return std::acos(x);
  });
}

double AsinFunction(void)
{
  return WithNumericArgument("asin", [](double x) {
    if (x > 1.0 || x < -1.0) return ReportMathDomainError("asin");
    return std::asin(x);
  });
}

double AtanFunction(void)
{
  return WithNumericArgument("atan", [](double x) { return std::atan(x); });
}

double AsecFunction(void)
{
  return WithNumericArgument("asec", [](double x) {
    // Rejecting the open interval keeps 1/x within [-1, 1], where acos is defined, and rules out a
    // division by zero. The ends pass: 1 gives 0 and -1 gives pi.
    if (x > -1.0 && x < 1.0) return ReportMathDomainError("asec");
    return std::acos(1.0 / x);
  });
}

double AcscFunction(void)
{
  return WithNumericArgument("acsc", [](double x) {
    // The same interval as asec, for the same reason; 2 gives asin(0.5), about 0.524.
    if (x > -1.0 && x < 1.0) return ReportMathDomainError("acsc");
    return std::asin(1.0 / x);
  });
}

double AcotFunction(void)
{
  return WithNumericArgument("acot", [](double x) {
    // Covers 0, so the division below never sees it. Beyond the bound the result takes the sign of
    // x: 1 gives pi/4 and -1 gives -pi/4.
    if (IsWithinBound(x, RECIPROCAL_OVERFLOW_BOUND)) return HALF_PI;
    return std::atan(1.0 / x);
  });
}

double CoshFunction(void)
{
  return WithNumericArgument("cosh", [](double x) { return std::cosh(x); });
}

double SinhFunction(void)
{
  return WithNumericArgument("sinh", [](double x) { return std::sinh(x); });
}

double TanhFunction(void)
{
  return WithNumericArgument("tanh", [](double x) { return std::tanh(x); });
}

double SechFunction(void)
{
  // Needs no check, because cosh is never below 1; where it overflows to infinity the result is 0.
  return WithNumericArgument("sech", [](double x) { return 1.0 / std::cosh(x); });
}

double CschFunction(void)
{
  return WithNumericArgument("csch", [](double x) {
    // Zero has to be tested first, as it also lies within the bound below and would otherwise be
    // reported as an overflow.
    if (x == 0.0) return ReportMathSingularity("csch");
    if (IsWithinBound(x, RECIPROCAL_OVERFLOW_BOUND)) return ReportMathArgumentOverflow("csch");
    // Close to zero sinh(x) is about x, so the largest results are near 1e25.
    return 1.0 / std::sinh(x);
  });
}

double CothFunction(void)
{
  return WithNumericArgument("coth", [](double x) {
    // Tested before the bound for the same reason as in csch.
    if (x == 0.0) return ReportMathSingularity("coth");
    if (IsWithinBound(x, RECIPROCAL_OVERFLOW_BOUND)) return ReportMathArgumentOverflow("coth");
    return 1.0 / std::tanh(x);
  });
}

double AcoshFunction(void)
{
  return WithNumericArgument("acosh", [](double x) {
    if (x < 1.0) return ReportMathDomainError("acosh");
    return ComputeAcosh(x);
  });
}

double AsinhFunction(void)
{
  return WithNumericArgument("asinh", [](double x) { return ComputeAsinh(x); });
}

double AtanhFunction(void)
{
  return WithNumericArgument("atanh", [](double x) {
    // The ends are refused as well: 1 would divide by zero and -1 would take the logarithm of 0.
    if (x >= 1.0 || x <= -1.0) return ReportMathDomainError("atanh");
    return ComputeAtanh(x);
  });
}

double AsechFunction(void)
{
  return WithNumericArgument("asech", [](double x) {
    // Zero is refused because its reciprocal has no value, while 1 is allowed and gives 0.
    if (x > 1.0 || x <= 0.0) return ReportMathDomainError("asech");
    return ComputeAsech(x);
  });
}

double AcschFunction(void)
{
  return WithNumericArgument("acsch", [](double x) {
    if (x == 0.0) return ReportMathDomainError("acsch");
    return ComputeAcsch(x);
  });
}

double AcothFunction(void)
{
  return WithNumericArgument("acoth", [](double x) {
    // The ends are refused too, since 1 makes the denominator 0 and -1 the numerator.
    if (x >= -1.0 && x <= 1.0) return ReportMathDomainError("acoth");
    return ComputeAcoth(x);
  });
}

double ExpFunction(void)
{
  return WithNumericArgument("exp", [](double x) { return std::exp(x); });
}

double LogFunction(void)
{
  return WithNumericArgument("log", [](double x) {
    // Negative arguments and zero get different messages: the logarithm is undefined for the
    // former and runs to minus infinity for the latter.
    if (x < 0.0) return ReportMathDomainError("log");
    if (x == 0.0) return ReportMathArgumentOverflow("log");
    return std::log(x);
  });
}

double Log10Function(void)
{
  return WithNumericArgument("log10", [](double x) {
    if (x < 0.0) return ReportMathDomainError("log10");
    if (x == 0.0) return ReportMathArgumentOverflow("log10");
    return std::log10(x);
  });
}

double SqrtFunction(void)
{
  return WithNumericArgument("sqrt", [](double x) {
    // Zero is allowed and gives 0.
    if (x < 0.0) return ReportMathDomainError("sqrt");
    return std::sqrt(x);
  });
}

double DegToRadFunction(void)
{
  // 180 degrees give pi.
  return WithNumericArgument("deg-rad", [](double x) { return (x * PI) / 180.0; });
}

double RadToDegFunction(void)
{
  return WithNumericArgument("rad-deg", [](double x) { return (x * 180.0) / PI; });
}

double DegToGradFunction(void)
{
  // 90 degrees give 100 grads, and grad-deg takes 100 back to 90.
  return WithNumericArgument("deg-grad", [](double x) { return x / DEGREES_PER_GRAD; });
}

double GradToDegFunction(void)
{
  return WithNumericArgument("grad-deg", [](double x) { return x * DEGREES_PER_GRAD; });
}

// A call with arguments reports the count error and still yields pi.
double PiFunction(void)
{
  VerifyArgumentCount("pi", EXACTLY, 0);
  // The arc cosine of -1 is pi.
  return std::acos(-1.0);
}

double PowFunction(void)
{
  if (VerifyArgumentCount("**", EXACTLY, 2) == -1) return 0.0;
  DATA_OBJECT value;
  if (!VerifyArgumentType("**", 1, FLOAT, &value)) return 0.0;
  // Read out at once, because the same DATA_OBJECT is filled again for the second argument.
  double x = ValueToDouble(value.value);
  if (!VerifyArgumentType("**", 2, FLOAT, &value)) return 0.0;
  double y = ValueToDouble(value.value);
  // Zero to the power 0 is an error here, not 1, and so is zero to a negative power, which would
  // be infinite.
  if (x == 0.0 && y <= 0.0) return ReportMathDomainError("**");
  // A negative base needs a whole exponent, since the result would not be real: -2 to the 3 gives
  // -8, but -2 to the 0.5 is a domain error.
  if (x < 0.0 && std::trunc(y) != y) return ReportMathDomainError("**");
  return std::pow(x, y);
}

// The remainder carries the sign of the dividend. Two integers give an
// integer (-2147483648 by -1 gives 0 and never traps); otherwise the float
// remainder is computed exactly, as fmod does, and a zero remainder is 0.0.
void ModFunction(DATA_OBJECT *result)
{
  // Preset to the integer 0, which is the answer on each of the early returns below.
  result->type = INTEGER;
  result->value = ZeroAtom;
  if (VerifyArgumentCount("mod", EXACTLY, 2) == -1) return;
  DATA_OBJECT dividend, divisor;
  if (!VerifyArgumentType("mod", 1, INTEGER_OR_FLOAT, &dividend)) return;
  if (!VerifyArgumentType("mod", 2, INTEGER_OR_FLOAT, &divisor)) return;

  // Tested for both types before the two paths part, because an integer remainder by zero is
  // undefined in C++ and fmod would give NaN.
  if ((divisor.type == INTEGER && ValueToLong(divisor.value) == 0) ||
      (divisor.type == FLOAT && ValueToDouble(divisor.value) == 0.0))
  {
    ReportDivideByZero("mod");
    FlagEvaluationError(1);
    return;
  }

  // One float operand is enough to make the result a float: 7.5 by 2 gives 1.5, and 7.0 by 2 gives
  // 1.0.
  if (dividend.type == FLOAT || divisor.type == FLOAT)
  {
    double a = (dividend.type == FLOAT) ? ValueToDouble(dividend.value)
                                        : static_cast<double>(ValueToLong(dividend.value));
    double b = (divisor.type == FLOAT) ? ValueToDouble(divisor.value)
                                       : static_cast<double>(ValueToLong(divisor.value));
    // A remainder of zero is +0.0 whatever the signs, as a - trunc(a / b) * b
    // gives it; fmod would carry the dividend's sign onto the zero.
    double remainder = std::fmod(a, b);
    result->type = FLOAT;
    result->value = InternFloat((remainder == 0.0) ? 0.0 : remainder);
    return;
  }

  // Widened to 64 bits because in 32 bits the quotient of -2147483648 by -1 would not fit, and the
  // remainder operation is then undefined.
  int64_t a = ValueToLong(dividend.value);
  int64_t b = ValueToLong(divisor.value);
  // The cast loses nothing, as the remainder is always smaller in magnitude than the divisor. -7
  // by 3 gives -1.
  result->value = InternInteger(static_cast<int32_t>(a % b));
}

// Halves go toward minus infinity: 2.5 gives 2, -2.5 gives -3. A value beyond
// the 32-bit range saturates at its bound.
int32_t RoundFunction(void)
{
  if (VerifyArgumentCount("round", EXACTLY, 1) == -1) return 0;
  DATA_OBJECT value;
  if (!VerifyArgumentType("round", 1, INTEGER_OR_FLOAT, &value)) return 0;
  // Integers are returned as they are, without a detour through double.
  if (value.type == INTEGER) return ValueToLong(value.value);
  // Subtracting a half and rounding up sends halves downward: 2.5 becomes ceil(2.0) = 2, 2.6
  // becomes ceil(2.1) = 3, and -2.5 becomes ceil(-3.0) = -3.
  return FloatToInteger(std::ceil(ValueToDouble(value.value) - 0.5));
}

// The letter after the name must match the C++ return type: 'd' goes with a double and 'l' with
// the int32_t of round. The two digits are the smallest and largest argument counts and agree with
// the checks in the functions: "11" for one, "22" for two, "00" for none.
void RegisterExtendedMathFunctions(void)
{
  RegisterRestrictedFunction("cos", 'd', NELKO_FN(CosFunction), "CosFunction", "11n");
  RegisterRestrictedFunction("sin", 'd', NELKO_FN(SinFunction), "SinFunction", "11n");
  RegisterRestrictedFunction("tan", 'd', NELKO_FN(TanFunction), "TanFunction", "11n");
  RegisterRestrictedFunction("sec", 'd', NELKO_FN(SecFunction), "SecFunction", "11n");
  RegisterRestrictedFunction("csc", 'd', NELKO_FN(CscFunction), "CscFunction", "11n");
  RegisterRestrictedFunction("cot", 'd', NELKO_FN(CotFunction), "CotFunction", "11n");
  RegisterRestrictedFunction("acos", 'd', NELKO_FN(AcosFunction), "AcosFunction", "11n");
  RegisterRestrictedFunction("asin", 'd', NELKO_FN(AsinFunction), "AsinFunction", "11n");
  RegisterRestrictedFunction("atan", 'd', NELKO_FN(AtanFunction), "AtanFunction", "11n");
  RegisterRestrictedFunction("asec", 'd', NELKO_FN(AsecFunction), "AsecFunction", "11n");
  RegisterRestrictedFunction("acsc", 'd', NELKO_FN(AcscFunction), "AcscFunction", "11n");
  RegisterRestrictedFunction("acot", 'd', NELKO_FN(AcotFunction), "AcotFunction", "11n");
  RegisterRestrictedFunction("cosh", 'd', NELKO_FN(CoshFunction), "CoshFunction", "11n");
  RegisterRestrictedFunction("sinh", 'd', NELKO_FN(SinhFunction), "SinhFunction", "11n");
  RegisterRestrictedFunction("tanh", 'd', NELKO_FN(TanhFunction), "TanhFunction", "11n");
  RegisterRestrictedFunction("sech", 'd', NELKO_FN(SechFunction), "SechFunction", "11n");
  RegisterRestrictedFunction("csch", 'd', NELKO_FN(CschFunction), "CschFunction", "11n");
  RegisterRestrictedFunction("coth", 'd', NELKO_FN(CothFunction), "CothFunction", "11n");
  RegisterRestrictedFunction("acosh", 'd', NELKO_FN(AcoshFunction), "AcoshFunction", "11n");
  RegisterRestrictedFunction("asinh", 'd', NELKO_FN(AsinhFunction), "AsinhFunction", "11n");
  RegisterRestrictedFunction("atanh", 'd', NELKO_FN(AtanhFunction), "AtanhFunction", "11n");
  RegisterRestrictedFunction("asech", 'd', NELKO_FN(AsechFunction), "AsechFunction", "11n");
  RegisterRestrictedFunction("acsch", 'd', NELKO_FN(AcschFunction), "AcschFunction", "11n");
  RegisterRestrictedFunction("acoth", 'd', NELKO_FN(AcothFunction), "AcothFunction", "11n");
  // The 'n' goes with a function that returns nothing and fills a DATA_OBJECT instead, since mod
  // may answer with an integer or a float.
  RegisterRestrictedFunction("mod", 'n', NELKO_FN(ModFunction), "ModFunction", "22n");
  RegisterRestrictedFunction("exp", 'd', NELKO_FN(ExpFunction), "ExpFunction", "11n");
  RegisterRestrictedFunction("log", 'd', NELKO_FN(LogFunction), "LogFunction", "11n");
  RegisterRestrictedFunction("log10", 'd', NELKO_FN(Log10Function), "Log10Function", "11n");
  RegisterRestrictedFunction("sqrt", 'd', NELKO_FN(SqrtFunction), "SqrtFunction", "11n");
  RegisterRestrictedFunction("pi", 'd', NELKO_FN(PiFunction), "PiFunction", "00");
  RegisterRestrictedFunction("deg-rad", 'd', NELKO_FN(DegToRadFunction), "DegToRadFunction", "11n");
  RegisterRestrictedFunction("rad-deg", 'd', NELKO_FN(RadToDegFunction), "RadToDegFunction", "11n");
  RegisterRestrictedFunction("deg-grad", 'd', NELKO_FN(DegToGradFunction), "DegToGradFunction", "11n");
  RegisterRestrictedFunction("grad-deg", 'd', NELKO_FN(GradToDegFunction), "GradToDegFunction", "11n");
  RegisterRestrictedFunction("**", 'd', NELKO_FN(PowFunction), "PowFunction", "22n");
  RegisterRestrictedFunction("round", 'l', NELKO_FN(RoundFunction), "RoundFunction", "11n");
}
