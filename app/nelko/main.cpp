// nelko: the NELKO engine's command loop on standard input and output.
#include "commline.h"
#include "setup.h"

int main()
{
  InitializeEngine();
  CommandLoop();
  return 0;
}
