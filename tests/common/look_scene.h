#pragma once
// A lit look at models in a small square test window, under the game's day
// light: the sky's clear colour, a perspective camera, the game's culling and
// one sun. The picture is read back for colour checks and, with VEK_LOOK_DIR
// set, kept there as a PNG file for a person to look at.
#include <GL/glew.h>
#include <GL/glu.h>

#include "image_writers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vektest {

struct LookCamera {
    double fovy = 40, zNear = 0.5, zFar = 200;
    double eye[3] = {0, 0, 5};
    double target[3] = {0, 0, 0};
};

inline void BeginLookScene(int size, const LookCamera& c)
{
    glViewport(0, 0, size, size);
    glClearColor(0.45f, 0.6f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(c.fovy, 1, c.zNear, c.zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);  // the game's culling
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float sun[4] = {-0.5f, 0.8f, 0.6f, 0}, white[4] = {0.9f, 0.9f, 0.85f, 1}, grey[4] = {0.35f, 0.35f, 0.4f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
}

// Bottom row first, as GL reads it.
inline std::vector<uint8_t> ReadLookPicture(int size)
{
    std::vector<uint8_t> rgba((size_t)size * size * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Writes VEK_LOOK_DIR/name upright and opaque; nothing without the variable.
inline void KeepLookPicture(const std::vector<uint8_t>& rgba, int size, const std::string& name)
{
    const char* dir = getenv("VEK_LOOK_DIR");
    if (!dir)
        return;
    std::vector<uint8_t> top(rgba.size());
    for (int y = 0; y < size; y++)
        std::memcpy(&top[(size_t)y * size * 4], &rgba[(size_t)(size - 1 - y) * size * 4], (size_t)size * 4);
    for (size_t k = 3; k < top.size(); k += 4) top[k] = 255;
    contentgen::WritePng(std::string(dir) + "/" + name, top.data(), size, size, false);
}

}  // namespace vektest
