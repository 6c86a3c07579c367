/* nelko.h: the engine's umbrella header; includes every public engine header. */
#ifndef NELKO_H
#define NELKO_H

#endif
