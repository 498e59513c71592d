#version 120

// Near tree leaves into the depth and shadow passes: the cut-out only, thinned out
// between the billboard range and the model range.
uniform sampler2D color_texture;
uniform vec3 cam;
uniform float alpha;
uniform float treelodalpha;
varying vec3 world;
varying vec3 eye;
varying vec3 normal;
void main()
{
    float dist = distance(cam, world);
    float fade = 1.0 - smoothstep(min(alpha, treelodalpha) * 0.9, alpha, dist);
    if (texture2D(color_texture, gl_TexCoord[0].st).a * fade < 0.5)
        discard;
    gl_FragColor = vec4(normalize(normal) * 0.5 + 0.5, 1.0);
}
