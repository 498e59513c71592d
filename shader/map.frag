#version 120

// Map view: the relief picture over the background paper, by the relief's alpha.
uniform sampler2D rtexture;
uniform sampler2D btexture;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 relief = texture2D(rtexture, uv);
    vec4 paper = texture2D(btexture, uv * 4.0);
    gl_FragColor = vec4(mix(paper.rgb, relief.rgb, relief.a), 1.0) * gl_Color;
}
