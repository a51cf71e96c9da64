/*
 * Defines the single hook object the program shares; its members start empty.
 */
#include "customers/clientihooks.h"

ClientiHooks clienti_hooks;
