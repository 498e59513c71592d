#version 120

// Near trees as models: the tree's matrix places the model, the wind bends it.
uniform mat4 mat;
uniform float wind;
uniform float windstrength;
uniform vec2 windrot;
varying vec3 world;
varying vec3 eye;
varying vec3 normal;

// Trees sway with the wind: the higher above the foot, the further; leaves
// flutter on top of that.
vec3 sway(vec3 local, vec3 world, float leaves)
{
    float h = max(local.y, 0.0);
    float phase = wind + world.x * 0.013 + world.z * 0.011;
    float bend = (sin(phase) * 0.6 + sin(phase * 2.3) * 0.25 + 0.5) * windstrength * h * h * 0.02;
    vec3 offset = vec3(windrot.x, 0.0, windrot.y) * bend;
    offset += leaves * vec3(sin(phase * 7.0 + local.z), 0.0, cos(phase * 6.0 + local.x)) * windstrength * 0.15;
    return world + offset;
}

void main()
{
    vec4 p = gl_Vertex * mat;  // the matrix arrives as stored, transposed
    p.xyz = sway(gl_Vertex.xyz, p.xyz, 1.0);
    world = p.xyz;
    vec4 e = gl_ModelViewMatrix * p;
    eye = e.xyz;
    normal = normalize(gl_Normal * mat3(mat));
    
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
