// agenda.cpp: activations and the per-module agendas. An activation is made
// for each complete match of a rule and placed on the agenda of the rule's
// module by salience, then by the strategy in force, then by time tag; it
// goes when its match goes or its rule is deleted.
#include "agenda.h"

#include "argacces.h"
#include "constrct.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "moduldef.h"
#include "prntutil.h"
#include "reteutil.h"
#include "router.h"
#include "ruledef.h"
#include "sysdep.h"
#include "watch.h"

#include <cstdio>

namespace {

uint32_t ActivationCounter = 0;
int32_t Activations = 0;
short AgendaChangedFlag = 0;
int Strategy = DEPTH_STRATEGY;
short ActivationsWatchFlag = 0;

struct activationRecord **AgendaOf(struct defrule *rule)
{
    return &reinterpret_cast<struct defruleModule *>(rule->header.moduleItem)->agenda;
}

// Whether the new activation goes before an existing one of equal salience.
bool GoesBefore(struct activationRecord *existing, struct activationRecord *added)
{
    switch (Strategy) {
    case BREADTH_STRATEGY:
        return existing->timeTag > added->timeTag;
    default:
        return existing->timeTag <= added->timeTag;
    }
}

void ClearAgenda() { ActivationCounter = 0; }

void WriteActivationTrace(const char *arrow, struct activationRecord *activation)
{
    WriteToLogicalName(LN_WTRACE, arrow);
    PrintActivation(LN_WTRACE, activation);
    WriteToLogicalName(LN_WTRACE, "\n");
}

void PrintActivationItem(const char *logicalName, void *activation)
{
    PrintActivation(logicalName, static_cast<struct activationRecord *>(activation));
}

void *NextActivationItem(void *activation) { return NextActivation(static_cast<struct activationRecord *>(activation)); }

} // namespace

void SetupAgenda(void)
{
    RegisterClearFunction("agenda", ClearAgenda, 0);
    RegisterWatchItem("activations", 1, &ActivationsWatchFlag, 40, RuleWatchAccess, RuleWatchPrint);
    RegisterRestrictedFunction("agenda", 'v', NELKO_FN(AgendaCommand), "AgendaCommand", "01w");
}

int CurrentSalience(struct defrule *rule) { return rule->salience; }

double CurrentRuleCf(struct defrule *rule) { return rule->certaintyFactor; }

void PostActivation(struct defrule *rule, struct partialMatchRecord *basis)
{
    double certainty = CurrentRuleCf(rule);
    struct activationRecord *activation = NewPoolRecord(activationRecord);
    activation->rule = rule;
    activation->basis = basis;
    activation->timeTag = ActivationCounter++;
    activation->salience = (short)CurrentSalience(rule);
    activation->sortedBasis = nullptr;
    activation->randomValue = (short)SystemRandom();
    activation->ruleCf = certainty;
    activation->firingCf = -1.0;
    activation->fuzzyFiringCf = -1.0;
    activation->previous = nullptr;
    activation->next = nullptr;
    Activations++;
    struct activationRecord **slot = PartialMatchActivationSlot(basis);
    if (slot != nullptr) *slot = activation;
    if (rule->watchActivations) WriteActivationTrace("==> Activation ", activation);
    InsertActivation(AgendaOf(rule), activation);
}

void InsertActivation(struct activationRecord **agenda, struct activationRecord *activation)
{
    AgendaChangedFlag = 1;
    struct activationRecord *previous = nullptr;
    struct activationRecord *existing = *agenda;
    for (; existing != nullptr; previous = existing, existing = existing->next) {
        if (existing->salience > activation->salience) continue;
        if (existing->salience < activation->salience) break;
        if (GoesBefore(existing, activation)) break;
    }
    activation->previous = previous;
    activation->next = existing;
    if (previous == nullptr) *agenda = activation;
    else previous->next = activation;
    if (existing != nullptr) existing->previous = activation;
}

int DetachActivation(struct activationRecord *activation)
{
    struct activationRecord **agenda = AgendaOf(activation->rule);
    if (activation->previous == nullptr && *agenda != activation) return 0;
    if (activation->previous == nullptr) *agenda = activation->next;
    else activation->previous->next = activation->next;
    if (activation->next != nullptr) activation->next->previous = activation->previous;
    activation->previous = nullptr;
    activation->next = nullptr;
    AgendaChangedFlag = 1;
    return 1;
}

void DropActivation(struct activationRecord *activation, int agendaFlag, int linkFlag)
{
    if (agendaFlag) {
        DetachActivation(activation);
        if (activation->rule->watchActivations) WriteActivationTrace("<== Activation ", activation);
        AgendaChangedFlag = 1;
    }
    if (linkFlag) {
        struct activationRecord **slot = PartialMatchActivationSlot(activation->basis);
        if (slot != nullptr) *slot = nullptr;
    }
    Activations--;
    if (activation->sortedBasis != nullptr) FreePartialMatch(activation->sortedBasis);
    FreePoolRecord(activationRecord, activation);
}

struct activationRecord *NextActivation(struct activationRecord *activation)
{
    if (activation != nullptr) return activation->next;
    struct defruleModule *module = DefruleModuleOf(nullptr);
    return (module != nullptr) ? module->agenda : nullptr;
}

const char *ActivationRuleName(struct activationRecord *activation) { return NameOfConstruct(activation->rule); }

void PrintActivation(const char *logicalName, struct activationRecord *activation)
{
    char text[32];
    snprintf(text, sizeof(text), "%-6d ", activation->salience);
    WriteToLogicalName(logicalName, text);
    WriteToLogicalName(logicalName, ActivationRuleName(activation));
    WriteToLogicalName(logicalName, ": ");
    PrintPartialMatch(logicalName, activation->basis);
}

void ListAgenda(const char *logicalName, struct defmodule *module)
{
    ListModuleItems(logicalName, module, "activation", "activations", NextActivationItem, nullptr,
                    PrintActivationItem, nullptr);
}

void RemoveRuleActivations(struct defrule *rule)
{
    if (rule->header.moduleItem == nullptr) return;
    struct activationRecord *activation = *AgendaOf(rule);
    while (activation != nullptr) {
        struct activationRecord *next = activation->next;
        for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct) {
            if (activation->rule != disjunct) continue;
            DropActivation(activation, 1, 1);
            break;
        }
        activation = next;
    }
}

void DiscardAllActivations(void)
{
    struct defruleModule *module = DefruleModuleOf(nullptr);
    while (module != nullptr && module->agenda != nullptr) DropActivation(module->agenda, 1, 1);
}

int32_t ActivationCount(void) { return Activations; }

int AgendaChanged(void) { return AgendaChangedFlag; }

void SetAgendaChanged(int value) { AgendaChangedFlag = (short)value; }

int CurrentStrategy(void) { return Strategy; }

void AgendaCommand(void)
{
    struct defmodule *module = QueryCurrentModule();
    if (CallArgumentCount() == 1) {
        int error;
        module = ModuleNameArgument("agenda", 1, &error);
        if (error) return;
    }
    ListAgenda(LN_WDISPLAY, module);
}

void ReportSalienceTypeError(void)
{
    WriteErrorHeader("AGENDA", 1, 1);
    WriteToLogicalName(LN_WERROR, "Salience value must be an integer value.\n");
}

void ReportSalienceRangeError(void)
{
    WriteErrorHeader("AGENDA", 2, 1);
    WriteToLogicalName(LN_WERROR, "Salience value out of range ");
    WriteInteger(LN_WERROR, MINIMUM_SALIENCE);
    WriteToLogicalName(LN_WERROR, " to ");
    WriteInteger(LN_WERROR, MAXIMUM_SALIENCE);
    WriteToLogicalName(LN_WERROR, ".\n");
}

void ReportSalienceEvaluationError(const char *ruleName)
{
    WriteErrorHeader("AGENDA", 3, 1);
    WriteToLogicalName(LN_WERROR, "This error occurred while evaluating the salience");
    if (ruleName != nullptr) {
        WriteToLogicalName(LN_WERROR, " for rule ");
        WriteToLogicalName(LN_WERROR, ruleName);
    }
    WriteToLogicalName(LN_WERROR, ".\n");
}
