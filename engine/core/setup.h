/* setup.h: the engine's one-time initialisation, in its fixed order. */
#ifndef SETUP_H
#define SETUP_H

#ifdef __cplusplus
extern "C" {
#endif

/* The environment's registration of its own language functions, run after
   the engine's libraries so that its functions shadow theirs. */
typedef void (*ENVIRONMENT_FUNCTIONS_HOOK)(void);
void SetEnvironmentFunctionsHook(ENVIRONMENT_FUNCTIONS_HOOK hook);

void InitializeEngine(void);
int EngineInitialized(void);
void RegisterLibraryFunctions(void);

#ifdef __cplusplus
}
#endif

#endif
