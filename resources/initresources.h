#pragma once

// Registers every built-in resource (translations, images). Safe to call more than once.
void varnoltInitResources();
