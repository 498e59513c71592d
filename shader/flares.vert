#version 120

// Water particles: each vertex carries the particle's position with its quad
// corner in the signs of x and y (world x and y are positive where particles
// live), the size in w, and in the colour the atlas corner, spin and alpha.
// Texture matrix 5 holds the camera's pitch and heading; its transpose turns
// the screen-plane corner back into the world, as the single billboard does.
varying vec3 eye;
void main()
{
    vec3 centre = vec3(abs(gl_Vertex.x), abs(gl_Vertex.y), gl_Vertex.z);
    vec2 corner = vec2(gl_Vertex.x < 0.0 ? -1.0 : 1.0, gl_Vertex.y < 0.0 ? -1.0 : 1.0);
    float s = sin(gl_Color.z), c = cos(gl_Color.z);
    corner = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y) * gl_Vertex.w;
    vec3 offset = (vec4(corner, 0.0, 0.0) * gl_TextureMatrix[5]).xyz;
    vec4 e = gl_ModelViewMatrix * vec4(centre + offset, 1.0);
    eye = e.xyz;
    gl_FrontColor = vec4(1.0, 1.0, 1.0, gl_Color.w);
    gl_TexCoord[0] = vec4(gl_Color.xy, 0.0, 1.0);
    gl_Position = gl_ProjectionMatrix * e;
}
