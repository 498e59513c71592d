#version 120

// One sprite of the frame's flare batch. Position: the corner's offset (its
// signs times the half size, y also times the height factor) and the light's
// world x and y; texture coordinate: u, the corner's vertical sign times the
// distance, the light's world z and the turn in degrees; normal: the light's
// window position and depth. Texture matrix 5 holds the camera's pitch and
// heading: its transpose turns the screen-plane corner into the world.
varying vec3 light;
void main()
{
    float a = radians(gl_MultiTexCoord0.w);
    float s = sin(a), c = cos(a);
    vec2 corner = vec2(c * gl_Vertex.x - s * gl_Vertex.y, s * gl_Vertex.x + c * gl_Vertex.y);
    vec3 offset = (vec4(corner, 0.0, 0.0) * gl_TextureMatrix[5]).xyz;
    vec3 centre = vec3(gl_Vertex.z, gl_Vertex.w, gl_MultiTexCoord0.z);
    gl_Position = gl_ModelViewProjectionMatrix * vec4(centre + offset, 1.0);
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = vec4(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0, 0.0, 1.0);
    light = gl_Normal;
}
