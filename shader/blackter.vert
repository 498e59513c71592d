#version 120

// Terrain seen from below the water line: the mesh flattened to black, with
// the depth kept so that water and effects meet it correctly.
varying float depthFade;
void main()
{
    vec4 e = gl_ModelViewMatrix * gl_Vertex;
    depthFade = clamp(-e.z * 0.0005, 0.0, 1.0);
    gl_Position = ftransform();
}
