/*
 * Declares wrapped(), which takes nothing and returns int; Wrapper.cpp defines it.
 */
#pragma once

int wrapped();
