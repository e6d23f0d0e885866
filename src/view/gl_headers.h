// The one place the view includes OpenGL: GLEW must come before any other
// GL header, including the one the toolkit's GL canvas pulls in.
#pragma once

#include <GL/glew.h>
#include <GL/glu.h>
