#version 120

// Object with a world matrix: world position and normal from "modelview",
// eye-space position and normal, cascade coordinates, tangent frame.
uniform mat4 modelview;
varying vec3 world;
varying vec3 worldNormal;
varying vec3 eye;
varying vec3 eyeNormal;
varying vec3 camWorld;

varying vec4 sc0, sc1, sc2, sc3;
// Shadow coordinates of the four cascades from the eye-space position.
void shadowCoords(vec4 eye)
{
    sc0 = gl_TextureMatrix[2] * eye;
    sc1 = gl_TextureMatrix[3] * eye;
    sc2 = gl_TextureMatrix[4] * eye;
    sc3 = gl_TextureMatrix[5] * eye;
}

void main()
{
    world = (gl_Vertex * modelview).xyz;
    worldNormal = normalize((vec4(gl_Normal, 0.0) * modelview).xyz);
    vec4 e = gl_ModelViewMatrix * gl_Vertex;
    eye = e.xyz;
    eyeNormal = normalize(gl_NormalMatrix * gl_Normal);
    // The eye in the model's space, carried to the world by the model matrix.
    camWorld = (gl_ModelViewMatrixInverse[3] * modelview).xyz;
    shadowCoords(e);
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
