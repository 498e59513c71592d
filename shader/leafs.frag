#version 120

// A leaf: the atlas picture, darker when seen edge-on.
uniform sampler2D leaftexture;
varying vec2 uv;
varying float tumble;
void main()
{
    vec4 t = texture2D(leaftexture, uv);
    if (t.a < 0.4)
        discard;
    gl_FragColor = vec4(t.rgb * (0.55 + 0.45 * tumble), t.a);
}
