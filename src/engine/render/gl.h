#pragma once
#if !defined(FF_RENDER_INSIDE)
#error "engine/render/gl.h is private to the render module (it brings in OpenGL)"
#endif
// The OpenGL API for this module's .cpp files only (never include it from a
// public header). Desktop builds use OpenGL 3.3 core entry points exported by
// libGL; FF_GLES builds (Android) use OpenGL ES 3.0. The shaders are one
// source for both: gpu.cpp swaps the version line at run time.

#if defined(FF_GLES)
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif
