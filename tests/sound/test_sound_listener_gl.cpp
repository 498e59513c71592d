// The listener takes its facing from the current OpenGL modelview matrix, so
// these cases run on a real context.
#include "gl_test_window.h"
#include "vek_sound.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectOrientation(float ax, float az, const char* what)
{
    ALfloat o[6];
    alGetListenerfv(AL_ORIENTATION, o);
    const float want[6] = {ax, 0, az, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(o[i], want[i], 1e-6) << what << ", component " << i;
}

TEST(SoundListenerGl, FacingComesFromTheModelview)
{
    vektest::GlTestWindow window(32, 32, 0);
    ASSERT_TRUE(window.ok());
    ASSERT_NE(VEK_InitAudio(), 0);
    glMatrixMode(GL_MODELVIEW);

    // No turn: looking down -z.
    glLoadIdentity();
    const float pos[3] = {1, 2, 3}, vel[3] = {4, 5, 6};
    VEK_SetListener(pos, vel);
    ExpectOrientation(0, -1, "identity");
    ALfloat p[3], v[3];
    alGetListenerfv(AL_POSITION, p);
    alGetListenerfv(AL_VELOCITY, v);
    EXPECT_EQ(p[2], 3.0f);
    EXPECT_EQ(v[1], 5.0f);

    // Turned 90 degrees about y, then pitched 30 degrees about x: the third
    // column is (cos 30, -sin 30, 0); the facing keeps its x and z only.
    glLoadIdentity();
    glRotatef(90, 0, 1, 0);
    glRotatef(30, 1, 0, 0);
    VEK_UpdateListener(pos);
    ExpectOrientation(std::cos(30 * 3.14159265f / 180), 0, "turned and pitched");
    alGetListenerfv(AL_VELOCITY, v);
    EXPECT_EQ(v[1], 0.0f);

    // A turn of 180 degrees about y: the third column is (0, 0, -1), so the
    // listener looks down +z.
    glLoadIdentity();
    glRotatef(180, 0, 1, 0);
    VEK_UpdateListener(pos);
    ExpectOrientation(0, 1, "turned round");

    // In 2D mode the matrix is not read and the listener stays put.
    VEK_SetListenerRelativeMode(true);
    glLoadIdentity();
    VEK_UpdateListener(pos);
    ExpectOrientation(0, 1, "2D mode");
    VEK_SetListenerRelativeMode(false);
    VEK_ShutdownAudio();
}

}  // namespace
